// The item tiles against the fake server, shown by the page harness:
//   - each kind's poster tile opens its page with the navigation table's arguments (or nothing);
//   - a list screen on the list kit: its rows come from the server, a 500 shows the error view and
//     Retry brings the rows; a grid that fits 200 items loads them all without scrolling;
//   - "Mark Played" sends one POST and the played mark appears once the server confirmed it;
//   - menus by kind; the landscape tile's remove entry only on Emby;
//   - the row of 500 holds three tiles of 145.33; the arrows move a row by 0.6 of its width;
//     jumpToIndex centres a tile;
//   - screenshots of the tiles and the list states in both themes.
#include "page_harness.h"

#include "pages/components/cover_tiles.h"
#include "common/global/app_config_cubit.h"
#include "common/network/repository.h"
#include "common/network/server_directory.h"
#include "common/state/item_cubit.h"
#include "common/state/paged_item_list_cubit.h"
#include "common/state/paged_list_controller.h"

#include <QAccessible>
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlProperty>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QWheelEvent>

#include <QCoro/QCoroTask>

#include <memory>

namespace {

QJsonObject itemJson(const QString &name, const QString &id, const QString &type, QJsonObject extra = {})
{
    QJsonObject item{{"Name", name}, {"Id", id}, {"Type", type}, {"ImageTags", QJsonObject{{"Primary", "tag-" + id}}}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        item.insert(it.key(), it.value());
    return item;
}

QJsonObject videoSource(int width, int height, double frameRate, const QString &range, qint64 bitrate)
{
    const QJsonObject stream{{"Type", "Video"}, {"Index", 0}, {"Width", width}, {"Height", height}, {"AverageFrameRate", frameRate}, {"VideoRange", range}};
    return QJsonObject{{"Id", "src"}, {"Bitrate", bitrate}, {"MediaStreams", QJsonArray{stream}}};
}

QByteArray png(QColor color)
{
    QImage image(120, 180, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One page of the list screen's items, fetched from the server the way library lists are.
QCoro::Task<ItemList> loadPage(qint64 serverId, int startIndex, CacheMode mode)
{
    const EmbyServer server = ServerDirectory::serverById(serverId);
    auto request = Repository::getItemList(server, mode, 60, startIndex);
    co_return co_await std::move(request);
}

}   // namespace

// The tiles a grid shows now: in its rows in view (kept rows are hidden), the tiles holding an item.
static QList<QQuickItem *> tilesShown(QQuickItem *view)
{
    QList<QQuickItem *> tiles;
    for (QQuickItem *row : view->property("contentItem").value<QQuickItem *>()->childItems()) {
        if (!row->isVisible())
            continue;
        for (QQuickItem *tile : row->childItems()) {
            if (tile->isVisible() && tile->objectName().startsWith(QLatin1String("itemCover_")))
                tiles << tile;
        }
    }
    return tiles;
}

// Every tile a grid has made, shown or kept.
static int tilesMade(QQuickItem *view)
{
    int made = 0;
    for (QQuickItem *row : view->property("contentItem").value<QQuickItem *>()->childItems())
        made += int(row->childItems().size()) - 1;   // less the Repeater
    return made;
}

class TestItemTiles : public QObject
{
    Q_OBJECT

    PageHarness _h;
    qint64 _emby = -1;
    qint64 _jellyfin = -1;
    int _total = 200;
    bool _failItems = false;
    // Non-empty: the list's answers wait for this gate.
    QString _holdItems;
    // The list shown by showList; it outlives its screen.
    std::unique_ptr<PagedListController> _list;

    QVariantMap map(const QJsonObject &object) const { return object.toVariantMap(); }

    QVariantList posters() const
    {
        const qint64 mbps12_3 = qint64(12.3 * 1024 * 1024);
        return {
            map(itemJson("Northern Lights", "s1", "Series",
                         {{"ProductionYear", 2019}, {"Status", "Continuing"}, {"RecursiveItemCount", 10}, {"UserData", QJsonObject{{"UnplayedItemCount", 10}, {"Played", false}}}})),
            map(itemJson("Coastline", "s2", "Series",
                         {{"ProductionYear", 2015}, {"Status", "Ended"}, {"EndDate", "2018-05-01T00:00:00.0000000Z"}, {"RecursiveItemCount", 10}, {"UserData", QJsonObject{{"UnplayedItemCount", 1}, {"Played", false}}}})),
            map(itemJson("Harbour", "m1", "Movie",
                         {{"ProductionYear", 2021}, {"CommunityRating", 7.5}, {"UserData", QJsonObject{{"Played", true}, {"UnplayedItemCount", 3}}}, {"MediaSources", QJsonArray{videoSource(3840, 2160, 59.94, "HDR10", 0), videoSource(1920, 1080, 23.976, "DolbyVision", mbps12_3)}}})),
            map(itemJson("Old Reels", "f1", "Folder")),
            map(itemJson("Ada Byron", "p1", "Person", {{"ImageTags", QJsonObject()}})),
            map(itemJson("Summit", "m2", "Movie", {{"ProductionYear", 2012}})),
            map(itemJson("Tide", "m3", "Movie", {{"ProductionYear", 2013}})),
        };
    }

    QVariantList episodes() const
    {
        QVariantList list;
        for (int i = 1; i <= 20; ++i) {
            QJsonObject user{{"Played", i == 1}};
            if (i == 2 || i == 4) {
                user.insert("PlaybackPositionTicks", 1200000000);
                user.insert("PlayedPercentage", 40);
            }
            if (i == 5)
                user.insert("PlayedPercentage", 40);   // position 0: no resume bar
            list << map(itemJson(QStringLiteral("Chapter %1").arg(i), QStringLiteral("e%1").arg(i), "Episode",
                                 {{"SeriesName", "Northern Lights"}, {"ParentIndexNumber", 1}, {"IndexNumber", i}, {"UserData", user}}));
        }
        return list;
    }

    QVariantList playItems() const
    {
        return {
            map(itemJson("Resume", "r", "Movie", {{"UserData", QJsonObject{{"PlaybackPositionTicks", 100}, {"PlayedPercentage", 40}}}})),
            map(itemJson("Percent", "q", "Movie", {{"UserData", QJsonObject{{"PlaybackPositionTicks", 0}, {"PlayedPercentage", 40}}}})),
            map(itemJson("Plain", "p", "Movie", {{"UserData", QJsonObject{{"Played", true}}}})),
            map(itemJson("Disabled", "d", "Movie")),
        };
    }

    QQuickItem *showList(PagedListController *&controller, qint64 serverId, QSize size, double maxItemWidth = 144)
    {
        _h.clear();
        _list = std::make_unique<PagedListController>(
            new PagedItemListCubit([serverId](int start, CacheMode mode) { return loadPage(serverId, start, mode); },
                                   serverId));
        controller = _list.get();
        QQuickItem *screen = _h.showUrl(QUrl::fromLocalFile(QFINDTESTDATA("data/ListScreen.qml")),
                                        {{"pagedList", QVariant::fromValue(controller)},
                                         {"serverId", serverId},
                                         {"maxItemWidth", maxItemWidth}});
        if (screen)
            screen->setSize(size);
        return screen;
    }

    int itemRequests()
    {
        int count = 0;
        for (const FakeRequest &request : _h.server().requests()) {
            if (request.path.endsWith(QLatin1String("/Users/u-carol/Items")))
                ++count;
        }
        return count;
    }

    QStringList menuTexts() const
    {
        QStringList texts;
        for (const char *key : {"removeFromContinueWatching", "addToFavorites", "removeFromFavorites", "markPlayed",
                                "markUnplayed"}) {
            for (QQuickItem *entry : _h.findAll(QStringLiteral("menuEntry_%1").arg(QLatin1String(key)))) {
                if (entry->isVisible())
                    texts << entry->property("text").toString();
            }
        }
        return texts;
    }

    void closeMenus()
    {
        for (const char *key : {"removeFromContinueWatching", "addToFavorites", "removeFromFavorites", "markPlayed",
                                "markUnplayed"}) {
            for (QQuickItem *entry : _h.findAll(QStringLiteral("menuEntry_%1").arg(QLatin1String(key)))) {
                if (QObject *menu = entry->property("menu").value<QObject *>())
                    QMetaObject::invokeMethod(menu, "close");
            }
        }
        QTRY_VERIFY2(menuTexts().isEmpty(), "the menu did not close");
    }

    // A grid of `count` plain films named "Item <i>", shown alone; its view (the scrolling list), or
    // null.
    QQuickItem *showFilmGrid(int count, const QString &ids)
    {
        QVariantList many;
        for (int i = 0; i < count; ++i)
            many << map(itemJson(QStringLiteral("Item %1").arg(i), ids + QString::number(i), "Movie"));
        return _h.showUrl(QUrl::fromLocalFile(QFINDTESTDATA("data/BigGrid.qml")), {{"items", many}, {"serverId", _emby}})
                   ? _h.find("itemCoverGrid")
                   : nullptr;
    }

    // The wheel turned by `notches` over `at` (a point of the scene), as one event.
    void wheel(QPointF at, int notches)
    {
        QWheelEvent event(at, _h.window()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(_h.window(), &event);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_h.setUp(QSize(1200, 1000)));
        ItemCubit::setTraktHistoryUpdater([](EmbyServer, Item, bool) {});
        // The login check; the routes after it win for their paths (the later route is looked up first).
        _h.server().onPrefix("GET", QStringLiteral("/emby/Users/u-carol/"),
                             FakeResponse::json(R"({"Name":"carol","Id":"u-carol"})"));
        _h.server().onPrefix("GET", QStringLiteral("/emby/Users/u-carol/Items"), [this](const FakeRequest &request) {
            if (_failItems)
                return FakeResponse::json(R"({"error":"boom"})", 500);
            const int start = request.queryItem("StartIndex").toInt();
            const int limit = request.queryItem("Limit").toInt();
            QJsonArray items;
            for (int i = start; i < std::min(_total, start + limit); ++i)
                items.append(itemJson(QStringLiteral("Film %1").arg(i), QStringLiteral("film-%1").arg(i), "Movie",
                                      {{"ProductionYear", 2000 + i % 20}}));
            FakeResponse answer = FakeResponse::json(QJsonObject{{"Items", items}, {"TotalRecordCount", _total}});
            if (!_holdItems.isEmpty())
                answer.withHold(_holdItems);
            return answer;
        });
        // Pictures: a colour of their own per item.
        _h.server().onRegex("GET", QRegularExpression("^(/emby)?/Items/([^/]+)/Images/"), [](const FakeRequest &request) {
            const uint hash = qHash(request.path);
            return FakeResponse::text(png(QColor::fromHsv(int(hash % 360), 120, 170)), 200, "image/png");
        });
        _h.server().onPrefix("POST", QStringLiteral("/emby/Users/u-carol/PlayedItems/"),
                             FakeResponse::json(R"({"Played":true,"PlaybackPositionTicks":0,"IsFavorite":false,"PlayCount":1})"));
        _emby = _h.addServer(QStringLiteral("Living room"));
        _jellyfin = _h.addServer(QStringLiteral("Attic"), true);
        _h.setShellServer(_emby);
    }

    void init()
    {
        _h.clear();
        _list.reset();
        _h.server().clearRequests();
        _failItems = false;
        _holdItems.clear();
        _total = 200;
    }

    void cleanupTestCase()
    {
        _h.clear();
        _list.reset();
    }

    void navigation_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("path");       // empty: the click does nothing
        QTest::addColumn<QString>("argument");   // "item", "id" or the filter's type number
        QTest::addColumn<bool>("jellyfin");
        QTest::newRow("series") << "Series"
                                << "/series"
                                << "item" << false;
        QTest::newRow("season") << "Season"
                                << "/season"
                                << "item" << false;
        QTest::newRow("episode") << "Episode"
                                 << "/playbackInfo"
                                 << "item" << false;
        QTest::newRow("movie") << "Movie"
                               << "/playbackInfo"
                               << "item" << false;
        QTest::newRow("channel") << "TvChannel"
                                 << "/playbackInfo"
                                 << "item" << false;
        QTest::newRow("folder: filtered list") << "Folder"
                                               << "/view/filter"
                                               << "3" << false;
        QTest::newRow("tag") << "Tag"
                             << "/view/filter"
                             << "1" << false;
        QTest::newRow("genre") << "Genre"
                               << "/view/filter"
                               << "2" << false;
        QTest::newRow("box set") << "BoxSet"
                                 << "/boxSet"
                                 << "item" << false;
        QTest::newRow("person: by id") << "Person"
                                       << "/people"
                                       << "id" << false;
        QTest::newRow("library") << "CollectionFolder"
                                 << "/view"
                                 << "item" << false;
        QTest::newRow("studio: nothing") << "Studio"
                                         << ""
                                         << "" << false;
        QTest::newRow("playlist: nothing") << "Playlist"
                                           << ""
                                           << "" << false;
        QTest::newRow("audio: nothing") << "Audio"
                                        << ""
                                        << "" << false;
        QTest::newRow("photo: nothing") << "Photo"
                                        << ""
                                        << "" << false;
        QTest::newRow("series on Jellyfin") << "Series"
                                            << "/series"
                                            << "item" << true;
        QTest::newRow("folder on Jellyfin") << "Folder"
                                            << "/view/filter"
                                            << "3" << true;
        QTest::newRow("person on Jellyfin") << "Person"
                                            << "/people"
                                            << "id" << true;
        QTest::newRow("studio on Jellyfin: nothing") << "Studio"
                                                     << ""
                                                     << "" << true;
    }
    void navigation()
    {
        QFETCH(QString, type);
        QFETCH(QString, path);
        QFETCH(QString, argument);
        QFETCH(bool, jellyfin);
        const qint64 server = jellyfin ? _jellyfin : _emby;
        const QJsonObject item = itemJson("Thing", "x7", type, {{"ParentId", "lib"}});
        QVERIFY(_h.showUrl(QUrl::fromLocalFile(QFINDTESTDATA("data/SingleCover.qml")),
                           {{"poster", map(item)}, {"episode", map(itemJson("E", "e1", "Episode"))}, {"serverId", server}}));
        const QString before = _h.router()->currentPath();
        const int depth = _h.router()->currentPage() ? _h.router()->currentPage()->property("key").toInt() : -1;
        _h.click(_h.find("singlePoster"));
        if (path.isEmpty()) {
            QTest::qWait(50);   // nothing more happens
            QCOMPARE(_h.router()->currentPath(), before);
            return;
        }
        QTRY_COMPARE(_h.router()->currentPath(), path);
        RoutePage *page = _h.router()->currentPage();
        QVERIFY(page && page->property("key").toInt() != depth);
        QCOMPARE(page->serverHolder()->property("serverId").toLongLong(), server);
        const QVariant value = page->argument();
        if (argument == "item") {
            QCOMPARE(value.value<Item>().id, QStringLiteral("x7"));
        } else if (argument == "id") {
            QCOMPARE(value.toString(), QStringLiteral("x7"));
        } else {
            const QVariantMap filter = value.toMap();
            QCOMPARE(filter.value("type").toString(), argument);
            QCOMPARE(filter.value("name").toString(), QStringLiteral("Thing"));
            QCOMPARE(filter.value("id").toString(), QStringLiteral("x7"));
            if (type != "Folder")
                QCOMPARE(filter.value("parentId").toString(), QStringLiteral("lib"));
        }
        _h.router()->pop();
    }

    void episodeTilesOpenPlaybackInfo()
    {
        QVERIFY(_h.showUrl(QUrl::fromLocalFile(QFINDTESTDATA("data/SingleCover.qml")),
                           {{"poster", map(itemJson("S", "st", "Studio"))},
                            {"episode", map(itemJson("Vid", "v1", "Playlist"))},
                            {"serverId", _emby}}));
        _h.click(_h.find("singleEpisode"));
        QTRY_COMPARE(_h.router()->currentPath(), QStringLiteral("/playbackInfo"));
        QCOMPARE(_h.router()->currentPage()->argument().value<Item>().id, QStringLiteral("v1"));
        _h.router()->pop();
    }

    void menusByKind()
    {
        // A movie: favourite then played; a studio: no menu at all.
        QVERIFY(_h.showUrl(QUrl::fromLocalFile(QFINDTESTDATA("data/SingleCover.qml")),
                           {{"poster", map(itemJson("Harbour", "m1", "Movie"))},
                            {"episode", map(itemJson("Chapter", "e1", "Episode"))},
                            {"serverId", _emby}}));
        _h.click(_h.find("singlePoster"), Qt::RightButton);
        QTRY_COMPARE(menuTexts(), (QStringList{"Add to Favorites", "Mark Played"}));
        closeMenus();
        // The landscape tile of a row that offers removal, on Emby: the remove entry first.
        _h.click(_h.find("singleEpisode"), Qt::RightButton);
        QTRY_COMPARE(menuTexts(), (QStringList{"Remove from Continue Watching", "Add to Favorites", "Mark Played"}));
        closeMenus();

        QVERIFY(_h.showUrl(QUrl::fromLocalFile(QFINDTESTDATA("data/SingleCover.qml")),
                           {{"poster", map(itemJson("Studio", "st", "Studio"))},
                            {"episode", map(itemJson("Chapter", "e1", "Episode", {{"UserData", QJsonObject{{"Played", true}, {"IsFavorite", true}}}}))},
                            {"serverId", _jellyfin}}));
        _h.click(_h.find("singlePoster"), Qt::RightButton);
        QTest::qWait(50);   // nothing opens
        QVERIFY(menuTexts().isEmpty());
        // Jellyfin has no removal: never offered there; the entries follow the user data.
        _h.click(_h.find("singleEpisode"), Qt::RightButton);
        QTRY_COMPARE(menuTexts(), (QStringList{"Remove from Favorites", "Mark Unplayed"}));
        closeMenus();
    }

    void listErrorThenRetry()
    {
        _failItems = true;
        PagedListController *controller = nullptr;
        QVERIFY(showList(controller, _emby, QSize(1200, 1000)));
        QTRY_VERIFY2(_h.find("listError")->isVisible(), "the error view did not show after a 500");
        QVERIFY(!_h.find("listener")->isVisible());
        QVERIFY(!_h.find("loadMoreRefreshCover")->isVisible());
        _h.setDark(true);
        _h.moveMouseAway();
        _h.screenshot("list-error-dark");
        _h.setDark(false);
        _h.screenshot("list-error-light");

        _failItems = false;
        _h.click(_h.find("retryButton"));
        QTRY_VERIFY2(_h.find("itemCover_0"), "no rows after Retry");
        QVERIFY(!_h.find("listError")->isVisible());
        QCOMPARE(_h.find("itemCover_0")->findChild<QQuickItem *>("coverTitle")->property("text").toString(),
                 QStringLiteral("Film 0"));
    }

    void aRefreshCoversTheList()
    {
        _holdItems = QStringLiteral("items");
        PagedListController *controller = nullptr;
        QVERIFY(showList(controller, _emby, QSize(1200, 1000)));
        QQuickItem *cover = _h.find("loadMoreRefreshCover");
        QTRY_VERIFY2(cover->isVisible(), "no busy panel while the list refreshes");
        for (const bool dark : {true, false}) {
            _h.setDark(dark);
            _h.moveMouseAway();
            _h.screenshot(dark ? QStringLiteral("list-refreshing-dark") : QStringLiteral("list-refreshing-light"));
        }
        _holdItems.clear();
        _h.server().release(QStringLiteral("items"));
        QTRY_VERIFY2(_h.find("itemCover_0"), "no rows after the answer");
        QTRY_VERIFY(!cover->isVisible());
        const auto settled = [this] {
            for (QQuickItem *image : _h.findAll("coverImage")) {
                const int status = image->property("status").toInt();
                if (status != 3 && (status != 1 || image->findChild<QQuickItem *>("zelvoImagePicture")->opacity() < 1))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY2(settled(), "pictures still loading");
        for (const bool dark : {true, false}) {
            _h.setDark(dark);
            _h.moveMouseAway();
            QVERIFY(_h.waitForRendering());
            _h.screenshot(dark ? QStringLiteral("list-rows-dark") : QStringLiteral("list-rows-light"));
        }
    }

    void markPlayedFromTheMenu()
    {
        _total = 12;
        PagedListController *controller = nullptr;
        QVERIFY(showList(controller, _emby, QSize(1200, 1000)));
        QTRY_VERIFY(_h.find("itemCover_3"));
        QQuickItem *tile = _h.find("itemCover_3");
        // A mark is made only while it shows.
        const auto marked = [tile] {
            QQuickItem *mark = tile->findChild<QQuickItem *>("playedMark");
            return mark && mark->isVisible();
        };
        QVERIFY(!marked());
        _h.server().clearRequests();
        _h.click(tile, Qt::RightButton);
        QTRY_VERIFY(_h.find("menuEntry_markPlayed") && _h.find("menuEntry_markPlayed")->isVisible());
        _h.click(_h.find("menuEntry_markPlayed"));
        QTRY_VERIFY2(marked(), "the played mark did not appear after the server confirmed");
        int posts = 0;
        for (const FakeRequest &request : _h.server().requests()) {
            if (request.method == "POST") {
                ++posts;
                QCOMPARE(request.path, QStringLiteral("/emby/Users/u-carol/PlayedItems/film-3"));
            }
        }
        QCOMPARE(posts, 1);
        // The list kept its rows (a change in place, not a reload).
        QCOMPARE(controller->model()->count(), 12);
        QCOMPARE(itemRequests(), 0);
    }

    void aLargeViewLoadsEveryPage()
    {
        // 200 small tiles fit a 2160-pixel view: every page is asked for without a scroll.
        PagedListController *controller = nullptr;
        QQuickItem *screen = showList(controller, _emby, QSize(1900, 2160), 72);
        QVERIFY(screen);
        QTRY_COMPARE_WITH_TIMEOUT(controller->model()->count(), 200, 20000);
        QQuickItem *grid = _h.find("itemCoverGrid");
        QCOMPARE(grid->property("contentY").toDouble(), grid->property("originY").toDouble() - grid->property("topMargin").toDouble());
        QTest::qWait(100);             // nothing more is asked for
        QCOMPARE(itemRequests(), 4);   // 60, 60, 60, 20
        QVERIFY(!screen->findChild<QObject *>("paging")->property("isLoadingMore").toBool());
    }

    void aShortListAsksNoMore()
    {
        _total = 5;
        PagedListController *controller = nullptr;
        QVERIFY(showList(controller, _emby, QSize(1200, 1000)));
        QTRY_COMPARE(controller->model()->count(), 5);
        QTest::qWait(100);   // nothing more is asked for
        QCOMPARE(itemRequests(), 1);
    }

    void scrollingToTheEndLoadsTheNextPage()
    {
        PagedListController *controller = nullptr;
        QVERIFY(showList(controller, _emby, QSize(1200, 1000)));
        QTRY_COMPARE(controller->model()->count(), 60);
        QTest::qWait(50);
        QCOMPARE(itemRequests(), 1);   // the first page overflows the view
        QQuickItem *grid = _h.find("itemCoverGrid");
        QVERIFY(grid);
        // Wheeled down to the very end of the grid, as a user does.
        const QPointF middle = grid->mapToScene(QPointF(grid->width() / 2, grid->height() / 2));
        const auto wheelToTheEnd = [&] {
            for (int i = 0; i < 100 && !grid->property("atYEnd").toBool(); ++i) {
                const double before = grid->property("contentY").toDouble();
                wheel(middle, -10);
                QTRY_VERIFY2(grid->property("contentY").toDouble() > before || grid->property("atYEnd").toBool(),
                             "the wheel does not scroll the grid");
            }
        };
        wheelToTheEnd();
        QTRY_COMPARE(controller->model()->count(), 120);
        QCOMPARE(itemRequests(), 2);
        // The next page fills the last row and adds rows under it: every tile shows its own item, the
        // ones of the row that was last before as well.
        const auto shownWrong = [&] {
            QStringList wrong;
            for (QQuickItem *tile : tilesShown(grid)) {
                const QString title = PageHarness::findIn(tile, QStringLiteral("coverTitle"))->property("text").toString();
                if (title != QStringLiteral("Film ") + tile->objectName().mid(QStringLiteral("itemCover_").size()))
                    wrong << tile->objectName() + QStringLiteral(" shows ") + title;
            }
            return wrong.join(QStringLiteral(", "));
        };
        QTRY_VERIFY2(_h.find(QStringLiteral("itemCover_60")), "the next page's first item is not shown");
        QTRY_VERIFY2(shownWrong().isEmpty(), qPrintable(shownWrong()));
        wheelToTheEnd();
        QTRY_VERIFY2(_h.find(QStringLiteral("itemCover_119")), "the next page's last item is not shown");
        QTRY_VERIFY2(shownWrong().isEmpty(), qPrintable(shownWrong()));
    }

    void aLongGridStaysLazy()
    {
        // 10,000 items scrolled to the end and back: delegates and picture requests stay near the view.
        QVariantList many;
        for (int i = 0; i < 10000; ++i)
            many << map(itemJson(QStringLiteral("Item %1").arg(i), QStringLiteral("big-%1").arg(i), "Movie"));
        QQuickItem *grid = _h.showUrl(QUrl::fromLocalFile(QFINDTESTDATA("data/BigGrid.qml")),
                                      {{"items", many}, {"serverId", _emby}});
        QVERIFY(grid);
        QQuickItem *view = _h.find("itemCoverGrid");
        QQuickItem *content = view->property("contentItem").value<QQuickItem *>();
        const int columns = grid->property("columns").toInt();
        const double rowHeight = view->property("cellHeight").toDouble();
        // The rows in view, and the rows the view keeps ready beyond it (cacheBuffer), twice for slack.
        const int bound = 2 * columns * (int(view->height() / rowHeight) + 2 + 2 * int(320 / rowHeight + 1));
        QTRY_VERIFY(tilesMade(view) > columns);
        QVERIFY2(tilesMade(view) <= bound, "too many tiles at the start");
        const auto number = [view](const char *name) { return view->property(name).toDouble(); };
        view->setProperty("contentY", number("originY") + number("contentHeight") + number("bottomMargin") - view->height());
        QTRY_VERIFY(_h.find(QStringLiteral("itemCover_9999")));
        QVERIFY2(tilesMade(view) <= bound, "too many tiles at the end");
        view->setProperty("contentY", number("originY") - number("topMargin"));
        QTRY_VERIFY(_h.find(QStringLiteral("itemCover_0")));
        QVERIFY2(tilesMade(view) <= bound, "too many tiles back at the start");
        int pictures = 0;
        for (const FakeRequest &request : _h.server().requests())
            pictures += request.path.contains(QLatin1String("/Images/")) ? 1 : 0;
        QVERIFY2(pictures <= 3 * bound, qPrintable(QStringLiteral("%1 pictures asked for").arg(pictures)));
    }

    // Wheeled from its top to its end and back, a grid passes the tiles of the cells going out to
    // the cells coming in: the tiles of the first screen are never dropped, and every tile shows
    // the item of the cell it is in.
    void aScrolledGridPassesItsTilesOn()
    {
        QVariantList many;
        for (int i = 0; i < 400; ++i)
            many << map(itemJson(QStringLiteral("Item %1").arg(i), QStringLiteral("pass-%1").arg(i), "Movie"));
        QQuickItem *grid = _h.showUrl(QUrl::fromLocalFile(QFINDTESTDATA("data/BigGrid.qml")),
                                      {{"items", many}, {"serverId", _emby}});
        QVERIFY(grid);
        QQuickItem *view = _h.find("itemCoverGrid");
        QTRY_VERIFY(_h.find(QStringLiteral("itemCover_0")));
        QList<QPointer<QQuickItem>> first;
        const auto firstScreen = [&] {
            first.clear();
            for (QQuickItem *tile : tilesShown(view))
                first << tile;
            return first.size();
        };
        QTRY_VERIFY2(firstScreen() > 2 * grid->property("columns").toInt(), "the first rows have no tiles");
        const auto shownRight = [&] {
            QStringList wrong;
            for (QQuickItem *tile : tilesShown(view)) {
                const QString index = tile->objectName().mid(QStringLiteral("itemCover_").size());
                const QString title = PageHarness::findIn(tile, QStringLiteral("coverTitle"))->property("text").toString();
                if (title != QStringLiteral("Item ") + index)
                    wrong << tile->objectName() + QStringLiteral(" shows ") + title;
            }
            return wrong.join(QStringLiteral(", "));
        };
        // The pointer over the grid's middle; each event is ten notches.
        const QPointF middle = view->mapToScene(QPointF(view->width() / 2, view->height() / 2));
        const auto wheel = [&](int notches) {
            QWheelEvent event(middle, _h.window()->mapToGlobal(middle), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QGuiApplication::sendEvent(_h.window(), &event);
        };
        const auto atEnd = [&] { return view->property("atYEnd").toBool(); };
        const auto atStart = [&] { return view->property("atYBeginning").toBool(); };
        for (int i = 0; i < 200 && !atEnd(); ++i) {
            const double before = view->property("contentY").toDouble();
            wheel(-10);
            QTRY_VERIFY2(view->property("contentY").toDouble() > before, "the wheel does not scroll the grid");
            QVERIFY(_h.waitForRendering());
            const QString wrong = shownRight();
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
        QTRY_VERIFY(_h.find(QStringLiteral("itemCover_399")));
        for (int i = 0; i < 200 && !atStart(); ++i) {
            const double before = view->property("contentY").toDouble();
            wheel(10);
            QTRY_VERIFY2(view->property("contentY").toDouble() < before, "the wheel does not scroll the grid back");
            QVERIFY(_h.waitForRendering());
        }
        QTRY_VERIFY(atStart());
        QTRY_VERIFY(_h.find(QStringLiteral("itemCover_0")));
        const QString wrong = shownRight();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        for (const QPointer<QQuickItem> &tile : first)
            QVERIFY2(tile, "a tile of the first screen was dropped on the way");
    }

    // Scrolled down and back, the grid tells assistive tools of a list whose showing buttons are
    // the tiles shown, each named by its own item: rows kept out of view for later use are hidden.
    void assistiveToolsHearTheTilesShown()
    {
        QQuickItem *view = showFilmGrid(300, QStringLiteral("heard-"));
        QVERIFY(view);
        QTRY_VERIFY(_h.find(QStringLiteral("itemCover_0")));
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        const auto heard = [list] {
            QStringList names;
            QList<QAccessibleInterface *> open{list};
            while (!open.isEmpty()) {
                QAccessibleInterface *node = open.takeFirst();
                for (int i = 0; i < node->childCount(); ++i) {
                    QAccessibleInterface *child = node->child(i);
                    // What a screen reader reads: the objects showing.
                    if (!child || child->state().invisible)
                        continue;
                    if (child->role() == QAccessible::Button)
                        names << child->text(QAccessible::Name);
                    else
                        open << child;
                }
            }
            names.sort();
            return names;
        };
        const auto shown = [view] {
            QStringList names;
            for (QQuickItem *tile : tilesShown(view))
                names << QStringLiteral("Item ") + tile->objectName().mid(QStringLiteral("itemCover_").size());
            names.sort();
            return names;
        };
        const QPointF middle = view->mapToScene(QPointF(view->width() / 2, view->height() / 2));
        for (const int notches : {-15, -15, -15, 15, 15}) {
            const double before = view->property("contentY").toDouble();
            wheel(middle, notches);
            QTRY_VERIFY2(view->property("contentY").toDouble() != before, "the wheel does not scroll the grid");
            QVERIFY(_h.waitForRendering());
            QTRY_VERIFY2(!shown().isEmpty() && heard() == shown(),
                         qPrintable(QStringLiteral("heard: %1\nshown: %2").arg(heard().join(QStringLiteral(", ")), shown().join(QStringLiteral(", ")))));
        }
    }

    // The pointer resting on the grid while it scrolls: the tile under it, whichever came there,
    // is the one enlarged and drawn over its neighbours, and no other tile stays enlarged.
    void theTileUnderTheRestingPointerIsEnlarged()
    {
        QQuickItem *view = showFilmGrid(300, QStringLiteral("rest-"));
        QVERIFY(view);
        QTRY_VERIFY(_h.find(QStringLiteral("itemCover_0")));
        const QPointF middle = view->mapToScene(QPointF(view->width() / 2, view->height() / 2));
        QTest::mouseMove(_h.window(), middle.toPoint());
        const auto hoveredWrong = [&] {
            QStringList wrong;
            QStringList under;
            for (QQuickItem *tile : tilesShown(view)) {
                const bool hovering = tile->property("hovering").toBool();
                const bool isUnder = tile->contains(tile->mapFromScene(middle));
                if (isUnder)
                    under << tile->objectName();
                if (hovering != isUnder)
                    wrong << tile->objectName() + (hovering ? QStringLiteral(" enlarged away from the pointer") : QStringLiteral(" under the pointer, not enlarged"));
                else if (hovering && tile->parentItem()->z() <= 0)
                    wrong << tile->objectName() + QStringLiteral(" enlarged under the next row");
            }
            // Kept tiles out of view hold no enlargement either.
            for (QQuickItem *row : view->property("contentItem").value<QQuickItem *>()->childItems()) {
                for (QQuickItem *tile : row->childItems()) {
                    if (!row->isVisible() && tile->property("hovering").toBool())
                        wrong << QStringLiteral("a kept tile enlarged");
                }
            }
            return wrong.join(QStringLiteral(", "));
        };
        QTRY_VERIFY2(hoveredWrong().isEmpty(), qPrintable(hoveredWrong()));
        for (const int notches : {-15, -15, -15, 15, 15}) {
            const double before = view->property("contentY").toDouble();
            wheel(middle, notches);
            QTRY_VERIFY2(view->property("contentY").toDouble() != before, "the wheel does not scroll the grid");
            QVERIFY(_h.waitForRendering());
            QTRY_VERIFY2(hoveredWrong().isEmpty(), qPrintable(hoveredWrong()));
        }
        // A jump to either end.
        for (const char *jump : {"positionViewAtEnd", "positionViewAtBeginning"}) {
            QMetaObject::invokeMethod(view, jump);
            QVERIFY(_h.waitForRendering());
            QTRY_VERIFY2(hoveredWrong().isEmpty(), qPrintable(QLatin1String(jump) + QStringLiteral(": ") + hoveredWrong()));
        }
    }

    // A window made narrower or wider changes the grid's columns: the rows re-flow, every tile
    // shows the item of its place (row and column), and the view stays where the user was.
    void aResizedGridReflowsItsRows_data()
    {
        QTest::addColumn<double>("before");
        QTest::addColumn<double>("after");
        QTest::newRow("narrower") << 1400.0 << 700.0;
        QTest::newRow("wider") << 700.0 << 1400.0;
    }

    void aResizedGridReflowsItsRows()
    {
        QFETCH(double, before);
        QFETCH(double, after);
        QQuickItem *view = showFilmGrid(400, QStringLiteral("flow-"));
        QVERIFY(view);
        QQuickItem *grid = view->parentItem();
        grid->setWidth(before);
        grid->setHeight(900);
        QTRY_VERIFY(_h.find(QStringLiteral("itemCover_0")));
        const int columnsBefore = grid->property("columns").toInt();
        view->setProperty("contentY", view->property("originY").toDouble() + 8 * view->property("cellHeight").toDouble());
        QVERIFY(_h.waitForRendering());
        const double place = view->property("contentY").toDouble();
        grid->setWidth(after);
        QTRY_VERIFY(grid->property("columns").toInt() != columnsBefore);
        QVERIFY(_h.waitForRendering());
        QVERIFY2(qAbs(view->property("contentY").toDouble() - place) < 1, "the view moved on the resize");
        const int columns = grid->property("columns").toInt();
        const double cellWidth = view->property("cellWidth").toDouble();
        const double cellHeight = view->property("cellHeight").toDouble();
        QQuickItem *content = view->property("contentItem").value<QQuickItem *>();
        const auto placedWrong = [&] {
            QStringList wrong;
            const QList<QQuickItem *> tiles = tilesShown(view);
            if (tiles.isEmpty())
                return QStringLiteral("no tile shown");
            const int firstIndex = tiles.first()->objectName().mid(QStringLiteral("itemCover_").size()).toInt();
            const QPointF firstAt = tiles.first()->mapToItem(content, QPointF());
            for (QQuickItem *tile : tiles) {
                const int i = tile->objectName().mid(QStringLiteral("itemCover_").size()).toInt();
                const QString title = PageHarness::findIn(tile, QStringLiteral("coverTitle"))->property("text").toString();
                const QPointF at = tile->mapToItem(content, QPointF());
                if (title != QStringLiteral("Item %1").arg(i))
                    wrong << tile->objectName() + QStringLiteral(" shows ") + title;
                if (qAbs(at.x() - (i % columns) * cellWidth) > 0.5
                    || qAbs(at.y() - firstAt.y() - (i / columns - firstIndex / columns) * cellHeight) > 0.5)
                    wrong << tile->objectName() + QStringLiteral(" out of its place");
            }
            return wrong.join(QStringLiteral(", "));
        };
        QTRY_VERIFY2(placedWrong().isEmpty(), qPrintable(placedWrong()));
        // The rows in view are the ones at the kept place.
        const QList<QQuickItem *> tiles = tilesShown(view);
        bool placeShown = false;
        for (QQuickItem *tile : tiles) {
            const QPointF top = tile->mapToItem(view, QPointF());
            placeShown = placeShown || (top.y() <= 1 && top.y() + cellHeight > 0);
        }
        QVERIFY2(placeShown, "no row at the top of the view");
    }

    void rowGeometry()
    {
        QVERIFY(_h.showUrl(QUrl::fromLocalFile(QFINDTESTDATA("data/TileGallery.qml")),
                           {{"posters", posters()}, {"episodes", episodes()}, {"playItems", playItems()}, {"serverId", _emby}}));
        QQuickItem *row = _h.find("narrowRow");
        QVERIFY(qAbs(row->property("tileWidth").toDouble() - 436.0 / 3) < 1e-6);
        QList<QQuickItem *> tiles;
        const auto collect = [&] {
            tiles.clear();
            for (int i = 0; i < 3; ++i) {
                for (QQuickItem *tile : _h.findAll(QStringLiteral("itemCover_%1").arg(i))) {
                    if (row->isAncestorOf(tile))
                        tiles << tile;
                }
            }
            return tiles.size();
        };
        QTRY_COMPARE(collect(), 3);
        QCOMPARE(tiles.size(), 3);
        QVERIFY(qAbs(tiles.at(1)->x() - tiles.at(0)->x() - (436.0 / 3 + 16)) < 1e-6);
        // Three whole tiles and the padding fill the row: the third ends 16 before its right edge.
        const QPointF end = tiles.at(2)->mapToItem(row, QPointF(tiles.at(2)->width(), 0));
        QVERIFY(qAbs(end.x() - (500 - 16)) < 1e-6);
        QCOMPARE(row->height(), 436.0 / 3 * 1.5 + 28);
    }

    void arrowsMoveTheRow()
    {
        QVERIFY(_h.showUrl(QUrl::fromLocalFile(QFINDTESTDATA("data/TileGallery.qml")),
                           {{"posters", posters()}, {"episodes", episodes()}, {"playItems", playItems()}, {"serverId", _emby}}));
        QQuickItem *row = _h.find("episodeRow");
        QQuickItem *listItem = _h.find("episodeCoverRow");
        QVERIFY(listItem);
        struct Row
        {
            QQuickItem *item;
            double contentX() const { return item->property("contentX").toDouble(); }
            double originX() const { return item->property("originX").toDouble(); }
            double width() const { return item->width(); }
        } rowView{listItem};
        const Row *list = &rowView;
        QQuickItem *next = nullptr;
        QQuickItem *previous = nullptr;
        for (QQuickItem *arrow : _h.findAll("nextArrow"))
            if (row->isAncestorOf(arrow))
                next = arrow;
        for (QQuickItem *arrow : _h.findAll("previousArrow"))
            if (row->isAncestorOf(arrow))
                previous = arrow;
        QVERIFY(next && previous);
        const double start = list->contentX();
        // Hidden until the pointer is over the row; at the start only the next arrow.
        _h.moveMouseAway();
        QTRY_COMPARE(next->opacity(), 0.0);
        QTest::mouseMove(_h.window(), row->mapToScene(QPointF(row->width() / 2, 20)).toPoint());
        QTRY_COMPARE(next->opacity(), 1.0);
        QVERIFY(!previous->isVisible());
        _h.click(next);
        QTRY_VERIFY2(qAbs(list->contentX() - (start + 0.6 * list->width())) < 0.5, "the row did not move by 0.6 of its width");
        QTRY_VERIFY(previous->isVisible());

        // jumpToIndex brings a tile to the middle, clamped to the row's ends; outside the row nothing.
        QObject *controller = row->property("controller").value<QObject *>();
        QVERIFY(controller);
        QTest::qWait(350);   // past the arrow's animation
        const double tile = 240;
        const double viewport = list->width();
        QVariant moved;
        QMetaObject::invokeMethod(row, "jumpToIndex", Q_RETURN_ARG(QVariant, moved), Q_ARG(QVariant, 10));
        QVERIFY(moved.toBool());
        const double middle = list->originX() - 16 + 16 + 10 * (tile + 16) - (viewport - tile) / 2;
        QTRY_VERIFY2(qAbs(list->contentX() - middle) < 0.5, "tile 10 did not come to the middle");
        const double before = list->contentX();
        QMetaObject::invokeMethod(row, "jumpToIndex", Q_RETURN_ARG(QVariant, moved), Q_ARG(QVariant, 20));
        QVERIFY(!moved.toBool());
        QMetaObject::invokeMethod(row, "jumpToIndex", Q_RETURN_ARG(QVariant, moved), Q_ARG(QVariant, -1));
        QVERIFY(!moved.toBool());
        QTest::qWait(50);   // nothing moves
        QCOMPARE(list->contentX(), before);
        QMetaObject::invokeMethod(controller, "jumpToIndex", Q_ARG(QVariant, 19));
        const double end = list->originX() - 16 + (16 + 16 + 20 * tile + 19 * 16 - viewport);
        QTRY_VERIFY2(qAbs(list->contentX() - end) < 0.5, "the last tile did not stop at the row's end");
    }

    // A tile passed on from a played, rated film to a series with unplayed episodes, a folder or a
    // plain film drops the old item's marks and shows the new one's: badges, year line, title and
    // its accessible name, at every wheel step down the grid and back up. A grid without years
    // keeps its year lines empty, so that no tile lays out a year it does not show.
    void passedOnTilesShowTheirNewItem_data()
    {
        QTest::addColumn<bool>("showYear");
        QTest::newRow("with years") << true;
        QTest::newRow("without years") << false;
    }

    void passedOnTilesShowTheirNewItem()
    {
        QFETCH(bool, showYear);
        auto rating = AppConfigCubit::instance()->update({.showCoverRating = true});
        QTRY_VERIFY(AppConfigCubit::instance()->state().showCoverRating);
        const auto resetRating = qScopeGuard([] { auto reset = AppConfigCubit::instance()->update({.showCoverRating = false}); });
        // Kind i % 4: 0 a played, rated film with quality tags; 1 a series with i % 7 + 1 of 9
        // episodes unplayed; 2 a folder; 3 a plain film.
        QVariantList many;
        for (int i = 0; i < 240; ++i) {
            const QString name = QStringLiteral("Item %1").arg(i);
            const QString id = QStringLiteral("kind-%1").arg(i);
            switch (i % 4) {
            case 0:
                many << map(itemJson(name, id, "Movie", {{"ProductionYear", 1990 + i % 30}, {"CommunityRating", 6.5}, {"UserData", QJsonObject{{"Played", true}}},
                                                         {"MediaSources", QJsonArray{videoSource(3840, 2160, 23.976, "SDR", 0)}}}));
                break;
            case 1:
                many << map(itemJson(name, id, "Series", {{"ProductionYear", 2001}, {"Status", "Continuing"}, {"RecursiveItemCount", 9},
                                                          {"UserData", QJsonObject{{"UnplayedItemCount", i % 7 + 1}, {"Played", false}}}}));
                break;
            case 2:
                many << map(itemJson(name, id, "Folder"));
                break;
            default:
                many << map(itemJson(name, id, "Movie"));
            }
        }
        QQuickItem *grid = _h.showUrl(QUrl::fromLocalFile(QFINDTESTDATA("data/BigGrid.qml")),
                                      {{"items", many}, {"serverId", _emby}, {"showYear", showYear}});
        QVERIFY(grid);
        QQuickItem *view = _h.find("itemCoverGrid");
        QTRY_VERIFY(_h.find(QStringLiteral("itemCover_0")));
        const auto shown = [](QQuickItem *tile, const char *name) {
            QQuickItem *item = tile->findChild<QQuickItem *>(name);
            return item && item->isVisible();
        };
        const auto text = [](QQuickItem *tile, const char *name) {
            QQuickItem *item = PageHarness::findIn(tile, QString::fromLatin1(name));
            return item ? item->property("text").toString() : QStringLiteral("(none)");
        };
        const auto shownWrong = [&] {
            QStringList wrong;
            int checked = 0;
            for (QQuickItem *tile : tilesShown(view)) {
                const int i = tile->objectName().mid(QStringLiteral("itemCover_").size()).toInt();
                const int kind = i % 4;
                QStringList faults;
                const QString name = QStringLiteral("Item %1").arg(i);
                if (text(tile, "coverTitle") != name)
                    faults << "title " + text(tile, "coverTitle");
                if (QAccessible::queryAccessibleInterface(tile)->text(QAccessible::Name) != name)
                    faults << "accessible name " + QAccessible::queryAccessibleInterface(tile)->text(QAccessible::Name);
                const QString year = !showYear ? QString()
                                     : kind == 0 ? QString::number(1990 + i % 30)
                                     : kind == 1 ? QStringLiteral("2001-Present")
                                                 : QString();
                if (shown(tile, "coverYear") != !year.isEmpty() || text(tile, "coverYear") != year)
                    faults << "year " + text(tile, "coverYear");
                if (shown(tile, "playedMark") != (kind == 0))
                    faults << "played mark";
                if (shown(tile, "ratingBadge") != (kind == 0) || (kind == 0 && text(tile, "ratingText") != QStringLiteral("6.5")))
                    faults << "rating";
                if (shown(tile, "qualityTags") != (kind == 0))
                    faults << "quality tags";
                if (shown(tile, "unplayedCount") != (kind == 1)
                    || (kind == 1 && tile->findChild<QQuickItem *>("unplayedCount")->property("count").toInt() != i % 7 + 1))
                    faults << "unplayed count";
                if (shown(tile, "folderMark") != (kind == 2))
                    faults << "folder mark";
                if (!faults.isEmpty())
                    wrong << tile->objectName() + QStringLiteral(": ") + faults.join(QStringLiteral(", "));
                ++checked;
            }
            if (checked == 0)
                wrong << QStringLiteral("no tile shown");
            return wrong.join(QStringLiteral("; "));
        };
        QTRY_VERIFY2(shownWrong().isEmpty(), qPrintable(shownWrong()));
        const QPointF middle = view->mapToScene(QPointF(view->width() / 2, view->height() / 2));
        const auto wheel = [&](int notches) {
            QWheelEvent event(middle, _h.window()->mapToGlobal(middle), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QGuiApplication::sendEvent(_h.window(), &event);
        };
        for (const int notches : {-7, 7}) {
            for (int i = 0; i < 100; ++i) {
                if (view->property(notches < 0 ? "atYEnd" : "atYBeginning").toBool())
                    break;
                const double before = view->property("contentY").toDouble();
                wheel(notches);
                QTRY_VERIFY2(view->property("contentY").toDouble() != before, "the wheel does not scroll the grid");
                QVERIFY(_h.waitForRendering());
                const QString wrong = shownWrong();
                QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
            }
        }
    }

    void badgesAndScreenshots()
    {
        _h.setDark(true);
        QVERIFY(_h.showUrl(QUrl::fromLocalFile(QFINDTESTDATA("data/TileGallery.qml")),
                           {{"posters", posters()}, {"episodes", episodes()}, {"playItems", playItems()}, {"serverId", _emby}}));
        AppConfigCubit *settings = AppConfigCubit::instance();
        QVERIFY(settings);
        auto update = settings->update({.showCoverRating = true});
        QTRY_VERIFY(settings->state().showCoverRating);
        QQuickItem *row = _h.find("posterRow");
        const auto tileOf = [&](int index) -> QQuickItem * {
            for (QQuickItem *tile : _h.findAll(QStringLiteral("itemCover_%1").arg(index)))
                if (row->isAncestorOf(tile))
                    return tile;
            return nullptr;
        };
        const auto child = [](QQuickItem *tile, const char *name) { return tile->findChild<QQuickItem *>(name); };
        // Badges and bars are made only while they show.
        const auto shown = [](QQuickItem *tile, const char *name) {
            QQuickItem *item = tile->findChild<QQuickItem *>(name);
            return item && item->isVisible();
        };
        QTRY_VERIFY(tileOf(3));
        // Pies: no watched slice with all 10 unplayed, 0.9 with one left.
        QVERIFY(shown(tileOf(0), "unplayedCount"));
        QCOMPARE(child(tileOf(0), "unplayedCount")->property("fraction").toDouble(), 0.0);
        QCOMPARE(child(tileOf(1), "unplayedCount")->property("fraction").toDouble(), 0.9);
        // Played beats the count; rating 7.5; tags in order.
        QVERIFY(shown(tileOf(2), "playedMark"));
        QVERIFY(!shown(tileOf(2), "unplayedCount"));
        QTRY_VERIFY(shown(tileOf(2), "ratingBadge"));
        QCOMPARE(child(tileOf(2), "ratingText")->property("text").toString(), QStringLiteral("7.5"));
        QStringList tags;
        for (QQuickItem *tag : _h.findAll("qualityTagText")) {
            if (tileOf(2)->isAncestorOf(tag))
                tags << tag->property("text").toString();
        }
        QCOMPARE(tags, (QStringList{"DoVi", "60Hz", "4K", "12.3 Mbps"}));
        QVERIFY(shown(tileOf(3), "folderMark"));
        QCOMPARE(child(tileOf(0), "coverYear")->property("text").toString(), QStringLiteral("2019-Present"));
        QCOMPARE(child(tileOf(1), "coverYear")->property("text").toString(), QStringLiteral("2015-2018"));

        // Play buttons: Resume at 40 %, Play with the percentage still drawn, Play plain, disabled.
        QCOMPARE(_h.find("playButton_0")->property("text").toString(), QStringLiteral("Resume"));
        QCOMPARE(_h.find("playButton_0")->property("fill").toDouble(), 0.4);
        QCOMPARE(_h.find("playButton_1")->property("text").toString(), QStringLiteral("Play"));
        QCOMPARE(_h.find("playButton_1")->property("fill").toDouble(), 0.4);
        QCOMPARE(_h.find("playButton_2")->property("fill").toDouble(), 0.0);
        QVERIFY(!_h.find("playButton_3")->isEnabled());

        // Landscape tiles: resume bar only with a saved position; selected and loading looks.
        QQuickItem *episodes = _h.find("episodeRow");
        const auto episodeOf = [&](int index) -> QQuickItem * {
            for (QQuickItem *tile : _h.findAll(QStringLiteral("episodeCover_%1").arg(index)))
                if (episodes->isAncestorOf(tile))
                    return tile;
            return nullptr;
        };
        QTRY_VERIFY(episodeOf(4));
        QVERIFY(shown(episodeOf(0), "playedMark"));
        QVERIFY(shown(episodeOf(1), "resumeBar"));
        QVERIFY(shown(episodeOf(1), "selectionBorder"));
        QVERIFY(shown(episodeOf(2), "loadingBar"));
        QVERIFY(!shown(episodeOf(4), "resumeBar"));
        QCOMPARE(child(episodeOf(0), "episodeSubtitle")->property("text").toString(), QStringLiteral("S1E1 - Chapter 1"));

        // The avatar whose icon is unreachable falls back to its logo.
        QTRY_VERIFY2(_h.find("fallbackAvatar")->property("_stage").toInt() == 2, "the avatar did not fall back");

        // Pictures loaded before the shots.
        QTRY_VERIFY(child(tileOf(2), "coverImage")->property("status").toInt() == 1);
        // Every picture loaded or failed, and faded in.
        const auto settled = [this] {
            for (QQuickItem *image : _h.findAll("coverImage")) {
                const int status = image->property("status").toInt();
                QQuickItem *picture = image->findChild<QQuickItem *>("zelvoImagePicture");
                if (status != 3 && (status != 1 || picture->opacity() < 1))   // Image.Error, Image.Ready
                    return false;
            }
            return true;
        };
        QTRY_VERIFY2(settled(), "pictures still loading");
        // Two moves, so the pointer surely leaves whatever it was over.
        QTest::mouseMove(_h.window(), QPoint(_h.window()->width() - 3, _h.window()->height() - 3));
        for (const bool dark : {true, false}) {
            _h.setDark(dark);
            _h.moveMouseAway();
            QVERIFY(_h.waitForRendering());
            _h.screenshot(dark ? QStringLiteral("tiles-dark") : QStringLiteral("tiles-light"));
        }
        auto reset = settings->update({.showCoverRating = false});
        QTRY_VERIFY(!settings->state().showCoverRating);
    }

    void hidingTheCountHidesBoth()
    {
        QVERIFY(_h.showUrl(QUrl::fromLocalFile(QFINDTESTDATA("data/TileGallery.qml")),
                           {{"posters", posters()}, {"episodes", episodes()}, {"playItems", playItems()}, {"serverId", _emby}}));
        QQuickItem *row = _h.find("posterRow");
        QTRY_VERIFY(!_h.findAll("itemCover_2").isEmpty());
        QQuickItem *played = nullptr;
        QQuickItem *pie = nullptr;
        for (QQuickItem *tile : _h.findAll("itemCover_2"))
            if (row->isAncestorOf(tile))
                played = tile;
        for (QQuickItem *tile : _h.findAll("itemCover_0"))
            if (row->isAncestorOf(tile))
                pie = tile;
        // A mark is made only while it shows.
        const auto shown = [](QQuickItem *tile, const char *name) {
            QQuickItem *item = tile->findChild<QQuickItem *>(name);
            return item && item->isVisible();
        };
        QVERIFY(shown(played, "playedMark") && shown(pie, "unplayedCount"));
        auto hide = AppConfigCubit::instance()->update({.hideCoverUnplayedCount = true});
        QTRY_VERIFY2(!shown(played, "playedMark") && !shown(pie, "unplayedCount"), "the setting did not hide the marks at once");
        auto show = AppConfigCubit::instance()->update({.hideCoverUnplayedCount = false});
        QTRY_VERIFY(shown(played, "playedMark") && shown(pie, "unplayedCount"));
    }
};

QTEST_MAIN(TestItemTiles)
#include "tst_item_tiles.moc"
