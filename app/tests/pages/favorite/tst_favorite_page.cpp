// The favourites page in the real shell against the fake server: an Emby server is asked eight
// item queries, a Jellyfin server seven and its favourite-people query; sections show what the
// server answered, in page order, empty ones taking no space; refreshes asked while a full load
// runs join it; a cover unfavourited from its menu leaves its section at once; a page removed
// mid-load asks the server nothing more.
#include "page_harness.h"

#include "common/network/error_toast.h"
#include "common/router/app_shell.h"
#include "common/state/item_cubit.h"
#include "common/state/item_list_model.h"
#include "pages/favorite/favorite_page_holder.h"

#include <QQuickItem>
#include <QtQuickTest/quicktest.h>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

QByteArray itemsBody(const QList<QByteArray> &items)
{
    QByteArray body = "{\"Items\":[";
    for (int i = 0; i < items.size(); ++i)
        body += (i ? "," : "") + items.at(i);
    return body + "],\"TotalRecordCount\":" + QByteArray::number(items.size()) + "}";
}

QByteArray favorite(const QByteArray &id, const QByteArray &name, const QByteArray &type, double aspect = 0.67)
{
    return "{\"Id\":\"" + id + "\",\"Name\":\"" + name + "\",\"Type\":\"" + type
        + "\",\"ProductionYear\":2001,\"PrimaryImageAspectRatio\":" + QByteArray::number(aspect)
        + ",\"UserData\":{\"Played\":false,\"IsFavorite\":true}}";
}

// The favourites the fake server holds: two movies and one person; the other kinds none. With
// `plenty`: twenty movies, series and videos, more than a row and the page show.
FakeResponse favoritesOf(const FakeRequest &request, const QString &gate, bool plenty = false)
{
    const QString types = request.queryItem(QStringLiteral("IncludeItemTypes"));
    QList<QByteArray> items;
    if (plenty && (types == QLatin1String("Movie") || types == QLatin1String("Series") || types == QLatin1String("Video"))) {
        for (int i = 0; i < 20; ++i)
            items << favorite(types.toUtf8() + QByteArray::number(i), types.toUtf8() + ' ' + QByteArray::number(i), types.toUtf8());
    } else if (types == QLatin1String("Movie"))
        items << favorite("m1", "Arrival", "Movie") << favorite("m2", "Blade Runner", "Movie");
    else if (types == QLatin1String("Person"))
        items << favorite("p1", "Ada Person", "Person");
    FakeResponse response = FakeResponse::json(itemsBody(items));
    if (!gate.isEmpty())
        response.withHold(gate);
    return response;
}

const QStringList kSectionTypes{QStringLiteral("Movie"), QStringLiteral("Series"), QStringLiteral("Season"),
                                QStringLiteral("Episode"), QStringLiteral("Video"), QStringLiteral("BoxSet"),
                                QStringLiteral("Person"), QStringLiteral("TvChannel")};

}   // namespace

class TestFavoritePage : public QObject
{
    Q_OBJECT

    PageHarness _h;
    QString _gate;          // non-empty: item answers wait for release(_gate)
    bool _plenty = false;   // the server holds twenty movies, series and videos

    // The shell with `serverId` current and the favourites branch shown; gives the page's holder.
    FavoritePageHolder *showFavorites(qint64 serverId)
    {
        _h.clear();
        _h.setShellServer(serverId);
        _h.showComponent(QStringLiteral("MyHomePage"));
        _h.router()->goBranch(1);
        FavoritePageHolder *holder = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            holder = nullptr;
            for (QQuickItem *page : _h.findAll(QStringLiteral("favoritePage"))) {
                if (page->isVisible())
                    holder = page->findChild<FavoritePageHolder *>();
            }
            return holder && holder->serverIdValue() == QVariant(serverId);
        },
                                           10000);
        if (!shown) {
            qWarning() << "no favourites page of the server" << serverId << "shown";
            return nullptr;
        }
        return holder;
    }

    // The favourites queries (the shell's home page asks the same path for its recommendations).
    QList<FakeRequest> itemQueries(bool jellyfin)
    {
        QList<FakeRequest> list;
        for (const FakeRequest &request : _h.server().requestsTo(jellyfin ? QStringLiteral("/Users/u-carol/Items")
                                                                          : QStringLiteral("/emby/Users/u-carol/Items"))) {
            if (request.queryItem(QStringLiteral("Filters")) == QLatin1String("IsFavorite"))
                list << request;
        }
        return list;
    }

    // Releases held answers until the page's full load has ended (the HTTP stack sends at most six
    // requests to one host at a time, so the rest arrive as the first ones are answered).
    bool releaseUntilLoaded(FavoritePageHolder *holder, const QString &gate)
    {
        return QTest::qWaitFor([&] {
            _h.server().release(gate);
            return !holder->isLoading();
        },
                               15000);
    }

    // The pane's entry with this text.
    QQuickItem *paneEntry(const QString &text) const
    {
        QQuickItem *pane = _h.find(QStringLiteral("navigationView"));
        return pane ? findText(pane, text) : nullptr;
    }
    static QQuickItem *findText(QQuickItem *root, const QString &text)
    {
        if (root->property("text").toString() == text && root->isVisible())
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = findText(child, text))
                return found;
        }
        return nullptr;
    }

    // A press of `button` at the centre of `item` reaches it (or what it is made of), once the
    // window is laid out.
    bool takesPress(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton) const
    {
        if (!item->isVisible() || item->width() <= 0 || item->height() <= 0
            || QQuickTest::qIsPolishScheduled(_h.window()))
            return false;
        QQuickItem *hit = _h.pressTargetAt(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)), button);
        return hit && (hit == item || item->isAncestorOf(hit) || hit->isAncestorOf(item));
    }

    static bool hasQuery(const QList<FakeRequest> &requests, const QString &key, const QString &value)
    {
        return std::any_of(requests.cbegin(), requests.cend(),
                           [&](const FakeRequest &request) { return request.queryItem(key) == value; });
    }

    static QStringList names(const ItemListModel *model)
    {
        QStringList list;
        for (const Item &item : model->items())
            list << item.name;
        return list;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_h.setUp(QSize(1200, 860)));
        for (const QString &path : {QStringLiteral("/emby/Users/u-carol/Items"), QStringLiteral("/Users/u-carol/Items")})
            _h.server().on("GET", path, [this](const FakeRequest &r) { return favoritesOf(r, _gate, _plenty); });
        _h.server().on("GET", "/Persons", [this](const FakeRequest &) {
            FakeResponse response = FakeResponse::json(itemsBody({favorite("p9", "Jelly Person", "Person")}));
            if (!_gate.isEmpty())
                response.withHold(_gate);
            return response;
        });
        // The shell's home page loads beside the favourites (its pages are made after the shell's
        // first frame): it finds nothing, and raises no toast of its own among the favourites'.
        for (const QString &path : {QStringLiteral("/emby/Users/u-carol/Views"), QStringLiteral("/emby/Users/u-carol/Items/Resume"),
                                    QStringLiteral("/emby/Shows/NextUp"), QStringLiteral("/Users/u-carol/Views"),
                                    QStringLiteral("/Users/u-carol/Items/Resume"), QStringLiteral("/Shows/NextUp")})
            _h.server().on("GET", path, FakeResponse::json(itemsBody({})));
        _h.server().on("DELETE", "/emby/Users/u-carol/FavoriteItems/m1", FakeResponse::json(R"({"Played":false,"IsFavorite":false})"));
    }

    void init()
    {
        _gate.clear();
        _plenty = false;
        _h.clear();
        _h.removeAllServers();
        _h.server().clearRequests();
    }

    // At the program's start the favourites page, hidden behind the home, is made only once the
    // home's first screen has been drawn and its pictures have come: made right after that first
    // frame, it took the processor from those pictures. A user who opens the favourites sooner
    // gets them at once.
    void hiddenPageWaitsForTheFirstScreen_data()
    {
        QTest::addColumn<bool>("openedEarly");
        QTest::newRow("left hidden") << false;
        QTest::newRow("opened before the first screen settled") << true;
    }
    void hiddenPageWaitsForTheFirstScreen()
    {
        QFETCH(bool, openedEarly);
        MyAppState::instance()->setFirstScreenSettled(false);
        auto settle = qScopeGuard([] { MyAppState::instance()->setFirstScreenSettled(true); });
        const qint64 id = _h.addServer(QStringLiteral("Den"));
        _h.setShellServer(id);
        QVERIFY(_h.showComponent(QStringLiteral("MyHomePage")));
        // The home's frames are drawn.
        QVERIFY(_h.waitForRendering());
        QVERIFY(_h.waitForRendering());
        const auto pageMade = [this] { return !_h.findAll(QStringLiteral("favoritePage")).isEmpty(); };
        if (openedEarly) {
            _h.router()->goBranch(1);
            QTRY_VERIFY2(pageMade(), "the favourites opened before the first screen settled were not made");
            QTRY_VERIFY2(!itemQueries(false).isEmpty(), "the favourites opened early did not load");
            // The load runs to its end here: a load left running still sends queries after the test
            // (the HTTP stack sends six at a time), and the next test would count them as its own.
            QQuickItem *page = _h.find(QStringLiteral("favoritePage"));
            FavoritePageHolder *holder = page ? page->findChild<FavoritePageHolder *>() : nullptr;
            QVERIFY(holder);
            QTRY_VERIFY2(!holder->isLoading(), "the load of the favourites opened early did not end");
            QCOMPARE(itemQueries(false).size(), 8);
            return;
        }
        QVERIFY2(!pageMade(), "the hidden favourites page was made before the first screen settled");
        MyAppState::instance()->setFirstScreenSettled(true);
        QTRY_VERIFY2(pageMade(), "the hidden favourites page was not made once the first screen settled");
    }

    // Emby: eight item queries, people among them; Jellyfin: people from its own query. Every
    // query asks for the first 20 favourites by name; sections show what came back, in page order.
    void queriesByServerKind_data()
    {
        QTest::addColumn<bool>("jellyfin");
        QTest::addColumn<QString>("person");
        QTest::newRow("emby") << false << QStringLiteral("Ada Person");
        QTest::newRow("jellyfin") << true << QStringLiteral("Jelly Person");
    }
    void queriesByServerKind()
    {
        QFETCH(bool, jellyfin);
        QFETCH(QString, person);
        const qint64 id = _h.addServer(QStringLiteral("Den"), jellyfin);
        FavoritePageHolder *holder = showFavorites(id);
        QVERIFY(holder);
        QTRY_VERIFY2(!holder->isLoading() && holder->sectionModel(6)->count() == 1, "the full load did not end");

        // The cache pass reads only the local cache: every request the server saw is the network load's.
        QStringList asked;
        for (const FakeRequest &request : itemQueries(jellyfin)) {
            asked << request.queryItem(QStringLiteral("IncludeItemTypes"));
            QCOMPARE(request.queryItem(QStringLiteral("Limit")), QStringLiteral("20"));
            QCOMPARE(request.queryItem(QStringLiteral("StartIndex")), QStringLiteral("0"));
            QCOMPARE(request.queryItem(QStringLiteral("SortBy")), QStringLiteral("SortName"));
            QCOMPARE(request.queryItem(QStringLiteral("SortOrder")), QStringLiteral("Ascending"));
            QCOMPARE(request.queryItem(QStringLiteral("Filters")), QStringLiteral("IsFavorite"));
            QCOMPARE(request.queryItem(QStringLiteral("Recursive")), QStringLiteral("true"));
        }
        QStringList expected = kSectionTypes;
        if (jellyfin)
            expected.removeAll(QStringLiteral("Person"));
        QCOMPARE(QSet<QString>(asked.cbegin(), asked.cend()), QSet<QString>(expected.cbegin(), expected.cend()));
        QCOMPARE(asked.size(), expected.size());
        const QList<FakeRequest> people = _h.server().requestsTo(QStringLiteral("/Persons"));
        QCOMPARE(people.size(), jellyfin ? 1 : 0);

        QCOMPARE(names(holder->sectionModel(0)), (QStringList{QStringLiteral("Arrival"), QStringLiteral("Blade Runner")}));
        QCOMPARE(names(holder->sectionModel(6)), QStringList{person});
        QTRY_VERIFY(_h.find(QStringLiteral("favoriteTiles_movies")));
        QQuickItem *movies = _h.find(QStringLiteral("favoriteSection_movies"));
        QQuickItem *peoples = _h.find(QStringLiteral("favoriteSection_peoples"));
        QVERIFY(movies && peoples && movies->isVisible() && peoples->isVisible());
        // Nothing between the two: the empty sections take no space.
        QTRY_COMPARE(peoples->y(), movies->y() + movies->height());
        for (const char *empty : {"series", "seasons", "episodes", "videos", "boxSets", "tvChannels"})
            QVERIFY2(!_h.find(QStringLiteral("favoriteSection_%1").arg(QLatin1String(empty)))->isVisible(), empty);
        QVERIFY(!_h.find(QStringLiteral("favoriteEmpty"))->isVisible());
    }

    // Re-selecting the branch while it is shown reloads with the loading flag; a second request
    // while that load runs joins it. The header opens the filtered list under its title.
    void refreshesJoinTheRunningLoad()
    {
        const qint64 id = _h.addServer(QStringLiteral("Den"));
        FavoritePageHolder *holder = showFavorites(id);
        QVERIFY(holder);
        QTRY_VERIFY2(!holder->isLoading() && holder->sectionModel(0)->count() == 2, "the first load did not end");
        _h.server().clearRequests();

        _gate = QStringLiteral("favorites");
        QQuickItem *entry = paneEntry(QStringLiteral("Favorites"));
        QVERIFY(entry);
        _h.click(entry);
        QTRY_VERIFY2(holder->isLoading(), "a tap on the shown branch did not start a full load");
        QTRY_VERIFY2(!itemQueries(false).isEmpty(), "the full load asked nothing");
        _h.click(entry);
        MyAppState::instance()->refreshCubit()->refresh(std::nullopt);
        QTest::qWait(200);
        QVERIFY(holder->isLoading());
        QVERIFY(releaseUntilLoaded(holder, _gate));
        _gate.clear();
        _h.server().release(QStringLiteral("favorites"));
        QTest::qWait(200);
        // One load: eight queries, not sixteen or twenty-four.
        QCOMPARE(itemQueries(false).size(), 8);
        // The sections kept their items through the reload.
        QCOMPARE(holder->sectionModel(0)->count(), 2);
        _gate.clear();

        // Another path is not for this page.
        _h.server().clearRequests();
        MyAppState::instance()->refreshCubit()->refresh(QStringLiteral("/"));
        QTest::qWait(100);
        QCOMPARE(itemQueries(false).size(), 0);

        QQuickItem *header = _h.find(QStringLiteral("favoriteHeader_movies"));
        QVERIFY(header);
        _h.click(header);
        QTRY_COMPARE(_h.router()->currentPath(), QStringLiteral("/view/filter"));
        RoutePage *opened = _h.router()->currentPage();
        QCOMPARE(opened->serverHolder()->state(), std::optional<qint64>(id));
        const QVariantMap filter = opened->argument().toMap();
        QCOMPARE(filter.value(QStringLiteral("type")).toInt(), 4);
        QCOMPARE(filter.value(QStringLiteral("name")).toString(), QStringLiteral("Favorite Movies"));
        QCOMPARE(filter.value(QStringLiteral("itemType")).toString(), QStringLiteral("Movie"));
        // The list asked for its first page as it opened; the test goes on once that query has
        // come, so it cannot arrive during the next test.
        QTRY_VERIFY2(hasQuery(_h.server().requestsTo(QStringLiteral("/emby/Users/u-carol/Items")), QStringLiteral("Limit"),
                              QStringLiteral("60")),
                     "the filtered list asked for no page");
        _h.server().clearRequests();
        _h.router()->pop();
        // Back on the favourites, the sections reload quietly; the test ends once all eight
        // queries of that reload have come.
        QTRY_COMPARE(itemQueries(false).size(), 8);
    }

    // Coming back to the branch from another one reloads the sections quietly: eight queries, no
    // loading flag; a page opened on top and closed again does the same.
    void returningReloadsQuietly()
    {
        const qint64 id = _h.addServer(QStringLiteral("Den"));
        FavoritePageHolder *holder = showFavorites(id);
        QVERIFY(holder);
        QTRY_VERIFY2(!holder->isLoading() && holder->sectionModel(0)->count() == 2, "the first load did not end");
        QTest::qWait(50);
        _h.server().clearRequests();
        QSignalSpy states(holder, &FavoritePageHolder::stateChanged);
        _h.router()->goBranch(0);
        QTest::qWait(100);
        QCOMPARE(itemQueries(false).size(), 0);
        _h.router()->goBranch(1);
        QTRY_COMPARE(itemQueries(false).size(), 8);
        QVERIFY(!holder->isLoading());
        for (int i = 0; i < states.size(); ++i)
            QVERIFY(!holder->isLoading());
    }

    // A page removed while it loads asks the server nothing more: its queries under way are given
    // up and those the HTTP stack still queues (it sends six to a host at a time) never go out.
    // Switching branches keeps the page and its load (the returning test above).
    void removedMidLoadAsksNothingMore()
    {
        const QString gate = QStringLiteral("removed");
        const QString path = QStringLiteral("/emby/Users/u-carol/Items");
        // Only the favourites wait: the home's own query of this path answers at once.
        _h.server().on("GET", path, [gate](const FakeRequest &r) {
            const bool favourites = r.queryItem(QStringLiteral("Filters")) == QLatin1String("IsFavorite");
            return favoritesOf(r, favourites ? gate : QString());
        });
        auto restore = qScopeGuard([this, gate, path] {
            _h.server().release(gate);
            _h.server().on("GET", path, [this](const FakeRequest &r) { return favoritesOf(r, _gate, _plenty); });
        });
        const qint64 id = _h.addServer(QStringLiteral("Den"));
        FavoritePageHolder *holder = showFavorites(id);
        QVERIFY(holder);
        QTRY_COMPARE(itemQueries(false).size(), 6);
        QTRY_COMPARE(_h.server().awaitedCount(gate), 6);
        QVERIFY(holder->isLoading());

        _h.clear();
        QTRY_VERIFY2(_h.findAll(QStringLiteral("favoritePage")).isEmpty(), "the favourites page was not removed");
        QTRY_VERIFY2(_h.server().awaitedCount(gate) == 0, "the queries under way were not given up");
        // Nothing the client still waits for is held: whatever the stack kept queued would go out
        // once a connection is free.
        QCOMPARE(_h.server().release(gate), 0);
        QTest::qWait(300);
        QCOMPARE(itemQueries(false).size(), 6);
    }

    // Item changes made elsewhere: a played mark updates the cover in place and keeps it; a removed
    // favourite mark drops it; changes of another server change nothing.
    void itemChangesPatchTheLists_data()
    {
        QTest::addColumn<bool>("otherServer");
        QTest::addColumn<bool>("played");
        QTest::addColumn<bool>("favourite");
        QTest::addColumn<QStringList>("movies");
        QTest::newRow("played, still favourite") << false << true << true << QStringList{"Arrival", "Blade Runner"};
        QTest::newRow("favourite mark removed") << false << false << false << QStringList{"Blade Runner"};
        QTest::newRow("another server") << true << false << false << QStringList{"Arrival", "Blade Runner"};
    }
    void itemChangesPatchTheLists()
    {
        QFETCH(bool, otherServer);
        QFETCH(bool, played);
        QFETCH(bool, favourite);
        QFETCH(QStringList, movies);
        const qint64 id = _h.addServer(QStringLiteral("Den"));
        FavoritePageHolder *holder = showFavorites(id);
        QVERIFY(holder);
        QTRY_VERIFY2(!holder->isLoading() && holder->sectionModel(0)->count() == 2, "the load did not end");
        UserData data;
        data.played = played;
        data.isFavorite = favourite;
        holder->onItemEffect(UpdateItemPlayedEffect(otherServer ? id + 100 : id, QStringLiteral("m1"), data));
        QCOMPARE(names(holder->sectionModel(0)), movies);
        if (!otherServer && favourite)
            QCOMPARE(holder->sectionModel(0)->items().first().userData->played, true);
        QCOMPARE(holder->sectionModel(6)->count(), 1);
    }

    // A cover unfavourited from its menu leaves the section as soon as the server confirms; the
    // other cover stays.
    void unfavouritedCoverLeaves()
    {
        const qint64 id = _h.addServer(QStringLiteral("Den"));
        FavoritePageHolder *holder = showFavorites(id);
        QVERIFY(holder);
        QTRY_VERIFY2(!holder->isLoading() && holder->sectionModel(0)->count() == 2, "the load did not end");
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = _h.find(QStringLiteral("favoriteTiles_movies"))));
        QQuickItem *tile = nullptr;
        QTRY_VERIFY((tile = PageHarness::findIn(row, QStringLiteral("itemCover_0"))));
        // A cover exists before it is shown where it stays: the row places it at its next polish and
        // sizes it once the section knows whether its items are portrait. The right-click waits
        // until the first cover is Arrival's, shown, and what a press at its centre reaches.
        QTRY_VERIFY2(tile->property("name").toString() == QLatin1String("Arrival") && tile->isVisible() && takesPress(tile, Qt::RightButton),
                     "the first cover is not Arrival's, shown and reachable");
        QVERIFY(_h.clickAt(tile, QPointF(tile->width() / 2, tile->height() / 2), Qt::RightButton));
        QQuickItem *remove = nullptr;
        QTRY_VERIFY2((remove = _h.findVisible(QStringLiteral("menuEntry_removeFromFavorites"))) && takesPress(remove),
                     "no reachable entry to remove the favourite");
        QVERIFY(_h.clickAt(remove));
        QTRY_COMPARE(names(holder->sectionModel(0)), QStringList{QStringLiteral("Blade Runner")});
        QCOMPARE(_h.server().requestsTo(QStringLiteral("/emby/Users/u-carol/FavoriteItems/m1")).size(), 1);
        QCOMPARE(holder->sectionModel(6)->count(), 1);
    }

    // Nothing favourite at all: the empty display once loading has ended, never before.
    void emptyDisplayAfterLoading()
    {
        _h.server().on("GET", "/emby/Users/u-carol/Items", [this](const FakeRequest &) {
            FakeResponse response = FakeResponse::json(itemsBody({}));
            if (!_gate.isEmpty())
                response.withHold(_gate);
            return response;
        });
        _gate = QStringLiteral("empty");
        const qint64 id = _h.addServer(QStringLiteral("Bare"));
        FavoritePageHolder *holder = showFavorites(id);
        QVERIFY(holder);
        QTRY_VERIFY2(holder->isLoading(), "the full load did not start");
        QVERIFY(!_h.find(QStringLiteral("favoriteEmpty"))->isVisible());
        const QString gate = _gate;
        _gate.clear();
        QVERIFY(releaseUntilLoaded(holder, gate));
        QTRY_VERIFY2(_h.find(QStringLiteral("favoriteEmpty"))->isVisible(), "no empty display after the load");
        _h.server().on("GET", "/emby/Users/u-carol/Items", [this](const FakeRequest &r) { return favoritesOf(r, _gate, _plenty); });
    }

    // A failed full load: one toast for all eight failures, the sections keep what they had.
    void oneToastForAFailedLoad()
    {
        const qint64 id = _h.addServer(QStringLiteral("Den"));
        FavoritePageHolder *holder = showFavorites(id);
        QVERIFY(holder);
        QTRY_VERIFY2(!holder->isLoading() && holder->sectionModel(0)->count() == 2, "the load did not end");
        _h.server().on("GET", "/emby/Users/u-carol/Items", FakeResponse::of(500, "boom"));
        QSignalSpy toasts(&ToastUtil::instance(), &ToastUtil::toastRequested);
        MyAppState::instance()->refreshCubit()->refresh(QStringLiteral("/favorite"));
        QTRY_VERIFY2(holder->isLoading(), "the refresh did not start a full load");
        QTRY_VERIFY2(!holder->isLoading(), "the failed load did not end");
        QTest::qWait(100);
        QStringList shown;
        for (const QList<QVariant> &toast : std::as_const(toasts))
            shown << toast.value(0).toString();
        QVERIFY2(toasts.size() == 1, qPrintable(shown.join(QStringLiteral(" | "))));
        QCOMPARE(holder->sectionModel(0)->count(), 2);
        _h.server().on("GET", "/emby/Users/u-carol/Items", [this](const FakeRequest &r) { return favoritesOf(r, _gate, _plenty); });
    }

    // The wheel over a row of favourites follows the rule of every row: a vertical step scrolls the
    // page; Shift with it moves the row sideways and leaves the page where it is.
    void wheelOverARow_data()
    {
        PageHarness::addWheelColumns();
        QTest::newRow("vertical") << Qt::Vertical << Qt::KeyboardModifiers() << true << false;
        QTest::newRow("shift") << Qt::Vertical << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << true;
    }
    void wheelOverARow()
    {
        _plenty = true;
        const qint64 id = _h.addServer(QStringLiteral("Den"));
        FavoritePageHolder *holder = showFavorites(id);
        QVERIFY(holder);
        QTRY_VERIFY2(!holder->isLoading() && holder->sectionModel(0)->count() == 20, "the load did not end");
        QQuickItem *movies = nullptr;
        QTRY_VERIFY((movies = _h.find(QStringLiteral("favoriteTiles_movies"))));
        QTRY_VERIFY(PageHarness::findIn(movies, QStringLiteral("itemCover_0")));
        QVERIFY(_h.waitForRendering());
        QQuickItem *tiles = PageHarness::findIn(movies, QStringLiteral("itemCoverRow"));
        QQuickItem *page = _h.find(QStringLiteral("favoriteList"));
        QVERIFY(tiles && page);
        QVERIFY(_h.wheelAsTabled(tiles, page));
    }

    void screenshots()
    {
        const qint64 id = _h.addServer(QStringLiteral("Den"));
        FavoritePageHolder *holder = showFavorites(id);
        QVERIFY(holder);
        QTRY_VERIFY2(!holder->isLoading() && holder->sectionModel(6)->count() == 1, "the load did not end");
        QTRY_VERIFY(_h.find(QStringLiteral("favoriteTiles_peoples")));
        for (bool dark : {true, false}) {
            _h.setDark(dark);
            _h.moveMouseAway();
            QVERIFY(_h.waitForRendering());
            QVERIFY(!_h.screenshot(dark ? QStringLiteral("favorites-dark") : QStringLiteral("favorites-light")).isEmpty());
        }
        _h.setDark(true);
    }
};

QTEST_MAIN(TestFavoritePage)
#include "tst_favorite_page.moc"
