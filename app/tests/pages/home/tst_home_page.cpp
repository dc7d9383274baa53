// The home page in the real shell against the fake home server: its rows show what the server
// answered (continue watching, next up on Jellyfin, the library row, the latest rows), the
// recommendation carousel turns pages by its arrows, keys and dots and steps only while it can be
// seen, clicks push the item's route, and a failed first pass offers a retry that loads the page.
#include "home_fake_server.h"
#include "page_harness.h"

#include "common/global/app_config_cubit.h"
#include "common/router/app_shell.h"
#include "common/state/emby_server_cubit.h"
#include "common/state/item_cubit.h"
#include "common/state/item_list_model.h"
#include "pages/home/home_page_holder.h"
#include "pages/home/home_recommend.h"
#include "pages/home/home_row_model.h"
#include "models/local/data_protection.h"

#include <algorithm>

#include <QAccessible>
#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <chrono>

using home_test::HomeFakeServer;
using home_test::itemsBody;
using namespace std::chrono_literals;

namespace {

// A picture of one colour with a darker band, so screenshots show where pictures land.
QByteArray picture(QColor colour, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(QRect(0, size.height() * 2 / 3, size.width(), size.height() / 6), colour.darker(160));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Recommendations with pictures, facts and overviews (the screenshots' carousel); the names and
// kinds are those of the fake server's own list.
QByteArray richRecommendations()
{
    QList<QByteArray> items;
    for (int i = 0; i < 12; ++i) {
        const QByteArray n = QByteArray::number(i);
        items << "{\"Id\":\"r" + n + "\",\"Name\":\"Pick " + n + "\",\"Type\":\"" + (i % 2 ? "Series" : "Movie")
                + "\",\"OfficialRating\":\"R\",\"Genres\":[\"Drama\",\"Crime\",\"Mystery\",\"War\"],"
                  "\"CommunityRating\":7.25,\"ProductionYear\":"
                + QByteArray::number(2000 + i)
                + ",\"Overview\":\"  A long story told over many evenings, of a family, a city and the river "
                  "between them, which keeps going well past the second line of this block.  \","
                  "\"BackdropImageTags\":[\"b"
                + n + "\"]"
                + (i % 3 == 0 ? ",\"ImageTags\":{\"Logo\":\"l" + n + "\"}" : QByteArray()) + "}";
    }
    return itemsBody(items);
}

}   // namespace

class TestHomePage : public QObject
{
    Q_OBJECT

    PageHarness _h;
    HomeFakeServer _emby;
    HomeFakeServer _jellyfin;
    HomeFakeServer _broken;     // its own address, so no cached answer of another test shows
    HomeFakeServer _many;       // 30 libraries, each latest item with a poster
    HomeFakeServer _marks;      // continue watching marked played from a tile's menu
    HomeFakeServer _chosen;     // a Jellyfin server whose home starts are counted
    HomeFakeServer _added;      // the first server added through Add Server, logging in as Emby does
    HomeFakeServer _locked;     // a server whose saved sign-in cannot be read: signed in to again
    ManualTimerSource _clock;   // the carousel's automatic step

    qint64 addHomeServer(const QString &name, HomeFakeServer &server)
    {
        EmbyServer::Fields fields = _h.serverFields(name, server.jellyfin);
        fields.serverUrl = server.http.baseUrl().toString();
        return _h.addServer(fields);
    }

    // The shell with `serverId` current; gives the home page's holder once it has opened.
    HomePageHolder *showHome(qint64 serverId)
    {
        _h.setShellServer(serverId);
        if (!_h.find(QStringLiteral("titleBar")))
            _h.showComponent(QStringLiteral("MyHomePage"));
        _h.router()->goBranch(0);
        HomePageHolder *holder = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            QQuickItem *page = nullptr;
            for (QQuickItem *candidate : _h.findAll(QStringLiteral("homePage"))) {
                if (candidate->isVisible())
                    page = candidate;
            }
            holder = page ? page->findChild<HomePageHolder *>() : nullptr;
            return holder && holder->serverIdValue() == QVariant(serverId);
        },
                                           10000);
        if (!shown) {
            qWarning() << "no home page of the server" << serverId << "shown";
            return nullptr;
        }
        return holder;
    }

    // The holder of the home page shown now (none while no home page shows).
    HomePageHolder *shownHolder() const
    {
        for (QQuickItem *candidate : _h.findAll(QStringLiteral("homePage"))) {
            if (candidate->isVisible())
                return candidate->findChild<HomePageHolder *>();
        }
        return nullptr;
    }

    // The pane's "Add Server" entry (the toolkit's delegates carry the entry object).
    QQuickItem *addServerEntry() const
    {
        QList<QQuickItem *> stack{_h.window()->contentItem()};
        while (!stack.isEmpty()) {
            QQuickItem *item = stack.takeLast();
            QObject *entry = item->property("entry").value<QObject *>();
            if (entry && item->isVisible() && entry->property("title").toString() == QLatin1String("Add Server"))
                return item;
            stack.append(item->childItems());
        }
        return nullptr;
    }

    static QStringList rowKeys(HomePageHolder *holder)
    {
        QStringList keys;
        for (const HomeRow &row : holder->rowModel()->rows())
            keys << HomeRowListModel::keyOf(row);
        return keys;
    }

    static QStringList names(const ItemListModel *model)
    {
        QStringList list;
        if (model) {
            for (const Item &item : model->items())
                list << item.name;
        }
        return list;
    }

    QQuickItem *carousel() const { return _h.find(QStringLiteral("homeRecommend")); }

    // The carousel's arrow ("previousArrow" or "nextArrow"), clicked with the pointer over the
    // carousel (the arrows show only then).
    void clickArrow(const char *name)
    {
        QQuickItem *arrows = _h.find(QStringLiteral("homeRecommendArrows"));
        QVERIFY(arrows);
        QQuickItem *arrow = PageHarness::findIn(arrows, QLatin1String(name));
        QVERIFY(arrow);
        QTest::mouseMove(_h.window(), arrows->mapToScene(QPointF(arrows->width() / 2, arrows->height() / 2)).toPoint());
        QTRY_VERIFY2(arrow->isVisible() && arrow->opacity() == 1.0, "the arrow does not show under the pointer");
        _h.click(arrow);
    }
    // The program's start as the home sees it: its first screen not settled until a test settles it
    // or the returned guard goes.
    [[nodiscard]] static auto unsettledStart()
    {
        MyAppState::instance()->setFirstScreenSettled(false);
        return qScopeGuard([] { MyAppState::instance()->setFirstScreenSettled(true); });
    }
    double position() const { return carousel() ? carousel()->property("position").toDouble() : -1; }

    // Scrolls the page so that `row` is at its top.
    void scrollTo(QQuickItem *row)
    {
        QQuickItem *list = _h.find(QStringLiteral("homeList"));
        QVERIFY(list && row);
        list->setProperty("contentY", row->y());
        QVERIFY(_h.waitForRendering());
    }

    // The current page's backdrop is shown (ZelvoImage's status Ready).
    bool backdropReady() const
    {
        QQuickItem *page = _h.find(QStringLiteral("homeRecommendPage_%1").arg(qRound(position())));
        QQuickItem *picture = page ? PageHarness::findIn(page, QStringLiteral("homeRecommendBackdrop")) : nullptr;
        return picture && picture->property("status").toInt() == 1;
    }

    // The window, the page host and the shell at a new size.
    void resizeWindow(QSize size)
    {
        _h.window()->resize(size);
        QQuickItem *host = _h.find(QStringLiteral("pageHost"));
        QVERIFY(host);
        host->setSize(size);
        for (QQuickItem *child : host->childItems())
            child->setSize(size);
        QTRY_COMPARE(_h.window()->width(), size.width());
    }

    void setSettings(bool hideHomeRecommend)
    {
        AppConfigUpdate update;
        update.hideHomeRecommend = hideHomeRecommend;
        QVERIFY(QCoro::waitFor(AppConfigCubit::instance()->update(update)));
    }

private slots:
    void initTestCase()
    {
        // Every carousel of the test steps on this clock, moved by hand.
        HomeRecommendAutoPlay::setTimerSource(&_clock);
        QVERIFY(_h.setUp(QSize(1400, 900)));
        _jellyfin.jellyfin = true;
        QVERIFY(_emby.listen());
        QVERIFY(_jellyfin.listen());
        QVERIFY(_broken.listen());
        QVERIFY(_many.listen());
        QVERIFY(_marks.listen());
        _chosen.jellyfin = true;
        QVERIFY(_chosen.listen());
        QVERIFY(_added.listen());
        QVERIFY(_locked.listen());
        for (HomeFakeServer *server : {&_added, &_locked}) {
            server->http.on("GET", "/emby/System/Info/Public",
                            FakeResponse::json(R"({"ServerName":"Embyland","Version":"4.8.10.0"})"));
            server->http.on("POST", "/emby/Users/AuthenticateByName",
                            FakeResponse::json(R"({"User":{"Name":"carol","Id":"u-carol"},"AccessToken":"tok-1"})"));
        }
        _many.serveLibraries(30);
        for (HomeFakeServer *server : {&_emby, &_jellyfin, &_many, &_chosen, &_added, &_locked}) {
            server->http.on("GET", server->prefix() + "/Users/u-carol/Items", [server](const FakeRequest &r) {
                return server->answer(r, richRecommendations());
            });
            server->http.onPrefix("GET", server->prefix() + "/Items/", [](const FakeRequest &r) {
                const bool logo = r.path.contains(QLatin1String("/Logo"));
                const QColor colour = QColor::fromHsv(int(qHash(r.path) % 360), 120, 200);
                return FakeResponse::of(200, picture(colour, logo ? QSize(400, 120) : QSize(800, 450)))
                    .withHeader("Content-Type", "image/png");
            });
        }
        _h.server().onPrefix("GET", QStringLiteral("/emby/Users/u-carol"),
                             FakeResponse::json(R"({"Name":"carol","Id":"u-carol"})"));
    }

    void init()
    {
        _h.removeAllServers();
        setSettings(false);
    }

    void rowsShowServerItems_data()
    {
        QTest::addColumn<bool>("jellyfin");
        QTest::addColumn<QStringList>("rows");
        const QStringList latest{QStringLiteral("latest:lib-movies"), QStringLiteral("latest:lib-tv"),
                                 QStringLiteral("latest:lib-live")};
        QTest::newRow("emby: no next up, collections without a latest row")
            << false << QStringList{QStringLiteral("resume"), QStringLiteral("library")} + latest;
        QTest::newRow("jellyfin: next up after continue watching")
            << true << QStringList{QStringLiteral("resume"), QStringLiteral("nextUp"), QStringLiteral("library")} + latest;
    }

    void rowsShowServerItems()
    {
        QFETCH(bool, jellyfin);
        QFETCH(QStringList, rows);
        HomeFakeServer &server = jellyfin ? _jellyfin : _emby;
        const qint64 id = addHomeServer(QStringLiteral("Den"), server);
        HomePageHolder *holder = showHome(id);
        QVERIFY2(holder, "the home page of the server did not open");

        QTRY_COMPARE_WITH_TIMEOUT(rowKeys(holder), rows, 10000);
        HomeRowListModel *model = holder->rowModel();
        QTRY_COMPARE(names(model->itemsOf(QStringLiteral("resume"))),
                     (QStringList{QStringLiteral("Episode e1"), QStringLiteral("Episode e2")}));
        QCOMPARE(names(model->itemsOf(QStringLiteral("library"))),
                 (QStringList{QStringLiteral("Movies"), QStringLiteral("Shows"), QStringLiteral("Collections"),
                              QStringLiteral("Live TV")}));
        QTRY_COMPARE(names(model->itemsOf(QStringLiteral("latest:lib-movies"))),
                     (QStringList{QStringLiteral("Film one"), QStringLiteral("Shared")}));
        QTRY_COMPARE(names(model->itemsOf(QStringLiteral("latest:lib-tv"))), QStringList{QStringLiteral("Show one")});
        QTRY_COMPARE(names(model->itemsOf(QStringLiteral("latest:lib-live"))),
                     QStringList{QStringLiteral("Channel one")});
        if (jellyfin)
            QTRY_COMPARE(names(model->itemsOf(QStringLiteral("nextUp"))), QStringList{QStringLiteral("Next one")});
        else
            QCOMPARE(server.countTo(QStringLiteral("/Shows/NextUp")), 0);

        // On screen: the rows' titles and tiles, the library's name on its latest row.
        QTRY_VERIFY(_h.find(QStringLiteral("homeRowTitle_resume")));
        QTRY_VERIFY(_h.find(QStringLiteral("homeRowTitle_latest:lib-movies")));
        QQuickItem *moviesRow = _h.find(QStringLiteral("homeRow_latest:lib-movies"));
        QVERIFY(moviesRow);
        QCOMPARE(moviesRow->property("shownTitle").toString(), QStringLiteral("Movies"));
        QCOMPARE(_h.find(QStringLiteral("homeRow_resume"))->property("shownTitle").toString(),
                 QStringLiteral("Continue Watching"));

        // The carousel: the first 10 recommendations, page 0 showing the first.
        QTRY_VERIFY(carousel());
        QTRY_COMPARE(holder->recommendModel()->count(), 10);
        QTRY_VERIFY(_h.find(QStringLiteral("homeRecommendPage_0")));
        QCOMPARE(holder->recommendNameAt(0), QStringLiteral("Pick 0"));
        QCOMPARE(_h.findAll(QStringLiteral("homeRecommendDot_0")).size(), 1);
    }

    // Arrows, keys and dots turn the carousel's pages; from page 0 "previous" stays there.
    void carouselTurnsPages()
    {
        const qint64 id = addHomeServer(QStringLiteral("Den"), _emby);
        HomePageHolder *holder = showHome(id);
        QVERIFY(holder);
        QTRY_VERIFY(carousel());
        QTRY_COMPARE(holder->recommendModel()->count(), 10);

        clickArrow("nextArrow");
        QTRY_COMPARE(position(), 1.0);
        QTRY_VERIFY(_h.find(QStringLiteral("homeRecommendPage_1")));
        QTest::qWait(350);   // past the arrows' click throttle
        clickArrow("nextArrow");
        QTRY_COMPARE(position(), 2.0);
        QTest::qWait(350);
        clickArrow("previousArrow");
        QTRY_COMPARE(position(), 1.0);

        carousel()->forceActiveFocus();
        _h.key(Qt::Key_Left);
        QTRY_COMPARE(position(), 0.0);
        _h.key(Qt::Key_Left);
        QTest::qWait(100);
        QCOMPARE(position(), 0.0);
        _h.key(Qt::Key_Right);
        QTRY_COMPARE(position(), 1.0);

        // Dot 4 within the current cycle; from page 11 (item 1) dot 4 is page 14.
        _h.click(_h.find(QStringLiteral("homeRecommendDot_4")));
        QTRY_COMPARE(position(), 4.0);
        carousel()->setProperty("position", 11.0);
        QTRY_VERIFY(_h.find(QStringLiteral("homeRecommendPage_11")));
        _h.click(_h.find(QStringLiteral("homeRecommendDot_4")));
        QTRY_COMPARE(position(), 14.0);
        QCOMPARE(holder->recommendNameAt(14), QStringLiteral("Pick 4"));
    }

    // At the program's start the carousel's next page waits until the first screen has settled;
    // a step to it before then makes it as the wipe begins, and once settled the page after the
    // shown one is made ahead again.
    void theNextCarouselPageWaitsForTheFirstScreen()
    {
        const auto settled = unsettledStart();
        const qint64 id = addHomeServer(QStringLiteral("Den"), _emby);
        HomePageHolder *holder = showHome(id);
        QVERIFY(holder);
        QTRY_VERIFY(carousel());
        QTRY_COMPARE(holder->recommendModel()->count(), 10);
        QTRY_VERIFY(backdropReady());
        QVERIFY(_h.waitForRendering());
        QVERIFY2(!_h.find(QStringLiteral("homeRecommendPage_1")), "the next page was made before the first screen settled");

        clickArrow("nextArrow");
        QTRY_COMPARE(position(), 1.0);
        QTRY_VERIFY(backdropReady());
        QVERIFY(_h.waitForRendering());
        QVERIFY(!_h.find(QStringLiteral("homeRecommendPage_2")));

        MyAppState::instance()->setFirstScreenSettled(true);
        QTRY_VERIFY(_h.find(QStringLiteral("homeRecommendPage_2")));
    }

    // The automatic step runs while any part of the carousel is on screen in a shown window: it
    // stops once the carousel is scrolled away, its branch is hidden, or the window is minimised,
    // covered by another window or hidden, and no step comes meanwhile however long the clock runs.
    void autoPlayOnlyWhileVisible()
    {
        const qint64 id = addHomeServer(QStringLiteral("Den"), _emby);
        HomePageHolder *holder = showHome(id);
        QVERIFY(holder);
        QTRY_VERIFY(carousel());
        auto *autoPlay = carousel()->findChild<HomeRecommendAutoPlay *>();
        QVERIFY(autoPlay);
        QTRY_VERIFY(autoPlay->isRunning());
        QSignalSpy steps(autoPlay, &HomeRecommendAutoPlay::step);
        const auto stepsOver = [&](std::chrono::milliseconds time) {
            const qsizetype before = steps.size();
            _clock.advance(time);
            return steps.size() != before;
        };
        QVERIFY2(!stepsOver(9s), "a step before its 10 s");
        _clock.advance(1s);
        QTRY_VERIFY2_WITH_TIMEOUT(position() == 1.0, "the carousel does not step by itself", 5000);

        auto *list = qobject_cast<QQuickItem *>(_h.find(QStringLiteral("homeList")));
        QVERIFY(list);
        QTRY_VERIFY(list->property("contentHeight").toDouble() > list->height() + carousel()->height());
        const double top = list->property("originY").toDouble();
        list->setProperty("contentY", top + carousel()->height() + 50);
        QTRY_VERIFY2(!autoPlay->isRunning(), "the carousel still steps while scrolled out of view");
        QVERIFY2(!stepsOver(60s), "a step while scrolled out of view");
        list->setProperty("contentY", top + carousel()->height() / 2);
        QTRY_VERIFY2(autoPlay->isRunning(), "the carousel does not step again when scrolled back");
        list->setProperty("contentY", top);

        _h.router()->goBranch(1);
        QTRY_VERIFY2(!autoPlay->isRunning(), "the carousel steps while its branch is hidden");
        QVERIFY2(!stepsOver(60s), "a step while the branch is hidden");
        _h.router()->goBranch(0);
        QTRY_VERIFY(autoPlay->isRunning());

        QQuickWindow *window = _h.window();
        window->showMinimized();
        QTRY_VERIFY2(!autoPlay->isRunning(), "the carousel steps while the window is minimised");
        QVERIFY2(!stepsOver(60s), "a step while the window is minimised");
        window->showNormal();
        QTRY_VERIFY2(window->isExposed() && autoPlay->isRunning(), "the carousel does not step again in the restored window");

        // Another window over the whole of it.
        QWindow cover;
        cover.setFlags(Qt::Window | Qt::FramelessWindowHint);
        cover.setGeometry(window->frameGeometry().adjusted(-20, -20, 20, 20));
        cover.show();
        cover.raise();
        QTRY_VERIFY2(!autoPlay->isRunning(), "the carousel steps while another window covers the window");
        QVERIFY2(!stepsOver(60s), "a step while the window is covered");
        cover.hide();
        QTRY_VERIFY2(autoPlay->isRunning(), "the carousel does not step again once the window is uncovered");

        window->hide();
        QTRY_VERIFY2(!autoPlay->isRunning(), "the carousel steps while the window is hidden");
        QVERIFY2(!stepsOver(60s), "a step while the window is hidden");
        window->show();
        QTRY_VERIFY2(window->isExposed() && autoPlay->isRunning(), "the carousel does not step again in the shown window");
        QVERIFY(_h.waitForRendering());
        const double shown = position();
        _clock.advance(10s);
        QTRY_VERIFY2_WITH_TIMEOUT(position() == shown + 1, "no step 10 s after the window came back", 5000);
    }

    // With 30 libraries only the rows within two window heights below the visible area are built,
    // and only their tiles ask for pictures. While the start's first screen is on its way to the
    // screen, only the rows in view are built; the rows below follow once it is drawn and its
    // pictures have come.
    void onlyNearRowsAreBuilt()
    {
        const auto settled = unsettledStart();
        const qint64 id = addHomeServer(QStringLiteral("Archive"), _many);
        HomePageHolder *holder = showHome(id);
        QVERIFY(holder);
        QTRY_COMPARE_WITH_TIMEOUT(holder->rowModel()->rowCount(), 2 + 30, 10000);   // continue watching, libraries
        QQuickItem *list = nullptr;
        for (QQuickItem *candidate : _h.findAll(QStringLiteral("homeList"))) {
            if (candidate->isVisible())
                list = candidate;
        }
        QVERIFY(list && list->window());
        auto rowsBuilt = [list] {
            QList<QQuickItem *> rows;
            for (QQuickItem *child : list->property("contentItem").value<QQuickItem *>()->childItems()) {
                if (child->objectName().startsWith(QLatin1String("homeRow_")))
                    rows << child;
            }
            return rows;
        };
        QTRY_VERIFY(!rowsBuilt().isEmpty());
        QVERIFY(_h.waitForRendering());
        for (const QQuickItem *row : rowsBuilt()) {
            QVERIFY2(row->mapToItem(list, QPointF(0, 0)).y() < list->height(),
                     qPrintable(row->objectName() + QStringLiteral(" below the view built before the first screen was drawn")));
        }
        MyAppState::instance()->setFirstScreenSettled(true);
        QTRY_VERIFY(_h.find(QStringLiteral("homeRow_latest:lib-0")));
        auto builtRows = [this] {
            QSet<QString> built;
            for (int i = 0; i < 30; ++i) {
                const QString library = QStringLiteral("lib-%1").arg(i);
                if (_h.find(QStringLiteral("homeRow_latest:") + library))
                    built << library;
            }
            return built;
        };
        auto picturedRows = [this] {
            QSet<QString> pictured;
            for (const FakeRequest &request : _many.http.requests()) {
                static const QRegularExpression poster(QStringLiteral("^/emby/Items/x-(lib-\\d+)/Images/"));
                const QRegularExpressionMatch match = poster.match(request.path);
                if (match.hasMatch())
                    pictured << match.captured(1);
            }
            return pictured;
        };
        QTRY_VERIFY2(!picturedRows().isEmpty(), "no tile asked for its picture");
        QTest::qWait(300);   // nothing more is built or fetched while the page rests
        const QSet<QString> built = builtRows();
        QVERIFY2(built.size() < 30, qPrintable(QStringLiteral("%1 rows built").arg(built.size())));
        QVERIFY(built.contains(QStringLiteral("lib-0")));
        QVERIFY2(built.contains(picturedRows()), "a row that was never built fetched pictures");
        QVERIFY(!picturedRows().contains(QStringLiteral("lib-29")));

        // ...and every row up to two window heights below the view is built: the rows built reach
        // that far.
        const qreal extent = list->height() + 2 * list->window()->height();
        auto reach = [&] {
            qreal bottom = 0;
            for (int i = 0; i < 30; ++i) {
                if (QQuickItem *row = _h.find(QStringLiteral("homeRow_latest:lib-%1").arg(i)))
                    bottom = std::max(bottom, row->mapToItem(list, QPointF(0, row->height())).y());
            }
            return bottom;
        };
        QTRY_VERIFY2(reach() >= extent, qPrintable(QStringLiteral("the rows built reach %1 px below the view's top, "
                                                                  "not the %2 px of the view and two window heights")
                                                       .arg(reach())
                                                       .arg(extent)));
    }

    // The wheel over the home rows follows the rule of every row: a vertical step scrolls the page,
    // over a row that runs past the window (thirty libraries) as over one whose tile fits (a latest
    // row); a horizontal wheel or Shift with the vertical one moves the libraries sideways and
    // leaves the page where it is.
    void wheelOverRows_data()
    {
        QTest::addColumn<QString>("row");
        PageHarness::addWheelColumns();
        const QString libraries = QStringLiteral("library");
        QTest::newRow("vertical over the libraries")
            << libraries << Qt::Vertical << Qt::KeyboardModifiers() << true << false;
        QTest::newRow("vertical over a latest row that fits")
            << QStringLiteral("latest:lib-0") << Qt::Vertical << Qt::KeyboardModifiers() << true << false;
        QTest::newRow("horizontal over the libraries")
            << libraries << Qt::Horizontal << Qt::KeyboardModifiers() << false << true;
        QTest::newRow("shift over the libraries")
            << libraries << Qt::Vertical << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << true;
    }
    void wheelOverRows()
    {
        QFETCH(QString, row);
        const qint64 id = addHomeServer(QStringLiteral("Archive"), _many);
        HomePageHolder *holder = showHome(id);
        QVERIFY(holder);
        QTRY_COMPARE_WITH_TIMEOUT(holder->rowModel()->rowCount(), 2 + 30, 10000);
        QQuickItem *rowItem = nullptr;
        QTRY_VERIFY((rowItem = _h.find(QStringLiteral("homeRow_") + row)));
        QTRY_VERIFY(PageHarness::findIn(rowItem, QStringLiteral("itemCover_0")));
        scrollTo(rowItem);
        QQuickItem *list = _h.find(QStringLiteral("homeList"));
        QQuickItem *tiles = PageHarness::findIn(rowItem, QStringLiteral("itemCoverRow"));
        QVERIFY(list && tiles);
        QVERIFY(_h.wheelAsTabled(tiles, list));
    }

    // "Mark Played" from a continue-watching tile: the tile shows the played mark at once, then
    // continue watching is fetched again and the played episode leaves it.
    void markPlayedFromTile()
    {
        _marks.http.on("POST", "/emby/Users/u-carol/PlayedItems/e1",
                       FakeResponse::json(R"({"Played":true,"IsFavorite":false,"PlaybackPositionTicks":0})"));
        const qint64 id = addHomeServer(QStringLiteral("Marks"), _marks);
        HomePageHolder *holder = showHome(id);
        QVERIFY(holder);
        QTRY_COMPARE_WITH_TIMEOUT(names(holder->rowModel()->itemsOf(QStringLiteral("resume"))),
                                  (QStringList{QStringLiteral("Episode e1"), QStringLiteral("Episode e2")}), 10000);
        const int resumeCalls = _marks.countTo(QStringLiteral("/Users/u-carol/Items/Resume"));
        // The server's next answer leaves the played episode out; it waits until the tile was seen.
        _marks.resume = {{QStringLiteral("e2"), false}};
        _marks.http.on("GET", "/emby/Users/u-carol/Items/Resume", [this](const FakeRequest &r) {
            return _marks.answer(r, itemsBody({R"({"Id":"e2","Name":"Episode e2","Type":"Episode"})"}))
                .withHold(QStringLiteral("resume"));
        });

        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = _h.find(QStringLiteral("homeRow_resume"))));
        scrollTo(row);
        QQuickItem *tile = nullptr;
        QTRY_VERIFY((tile = PageHarness::findIn(row, QStringLiteral("episodeCover_0"))));
        // The mark is made only while it shows.
        const auto marked = [tile] {
            QQuickItem *mark = PageHarness::findIn(tile, QStringLiteral("playedMark"));
            return mark && mark->isVisible();
        };
        QVERIFY(!marked());
        _h.click(tile, Qt::RightButton);
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = _h.find(QStringLiteral("menuEntry_markPlayed"))) && entry->isVisible());
        _h.click(entry);

        QTRY_VERIFY2(marked(), "the tile does not show it played");
        QTRY_COMPARE(_marks.http.heldCount(QStringLiteral("resume")), 1);
        QCOMPARE(_marks.countTo(QStringLiteral("/Users/u-carol/Items/Resume")), resumeCalls + 1);
        _marks.http.release(QStringLiteral("resume"));
        QTRY_COMPARE(names(holder->rowModel()->itemsOf(QStringLiteral("resume"))), QStringList{QStringLiteral("Episode e2")});
    }

    // A carousel page opens its item by kind; the title line of a latest row opens the library;
    // tiles open their item.
    void clicksPushRoutes()
    {
        const qint64 id = addHomeServer(QStringLiteral("Den"), _emby);
        HomePageHolder *holder = showHome(id);
        QVERIFY(holder);
        QTRY_VERIFY(_h.find(QStringLiteral("homeRecommendPage_0")));

        _h.click(_h.find(QStringLiteral("homeRecommendPage_0")));
        QTRY_COMPARE(_h.router()->currentPath(), QStringLiteral("/playbackInfo"));
        QCOMPARE(_h.router()->currentPage()->argument().value<Item>().id, QStringLiteral("r0"));
        _h.router()->pop();
        QTRY_COMPARE(_h.router()->currentPath(), QStringLiteral("/"));

        carousel()->setProperty("position", 1.0);
        QTRY_VERIFY(_h.find(QStringLiteral("homeRecommendPage_1")));
        _h.click(_h.find(QStringLiteral("homeRecommendPage_1")));
        QTRY_COMPARE(_h.router()->currentPath(), QStringLiteral("/series"));
        QCOMPARE(_h.router()->currentPage()->argument().value<Item>().id, QStringLiteral("r1"));
        _h.router()->pop();
        QTRY_COMPARE(_h.router()->currentPath(), QStringLiteral("/"));

        QTRY_VERIFY(_h.find(QStringLiteral("homeRowTitle_latest:lib-tv")));
        scrollTo(_h.find(QStringLiteral("homeRow_latest:lib-tv")));
        _h.click(_h.find(QStringLiteral("homeRowTitle_latest:lib-tv")));
        QTRY_COMPARE(_h.router()->currentPath(), QStringLiteral("/view"));
        QCOMPARE(_h.router()->currentPage()->argument().value<Item>().id, QStringLiteral("lib-tv"));
        _h.router()->pop();
        QTRY_COMPARE(_h.router()->currentPath(), QStringLiteral("/"));

        // A film of the latest row and an episode of continue watching.
        struct Tile
        {
            QString row;
            QString tile;
            QString route;
            QString id;
        };
        for (const Tile &tile : {Tile{"latest:lib-movies", "itemCover_0", "/playbackInfo", "m1"},
                                 Tile{"latest:lib-tv", "itemCover_0", "/series", "s1"},
                                 Tile{"resume", "episodeCover_1", "/playbackInfo", "e2"}}) {
            QQuickItem *row = nullptr;
            QTRY_VERIFY((row = _h.find(QStringLiteral("homeRow_") + tile.row)));
            scrollTo(row);
            QQuickItem *tiles = PageHarness::findIn(row, QStringLiteral("homeRowTiles_") + tile.row);
            QVERIFY(tiles);
            QQuickItem *cover = nullptr;
            QTRY_VERIFY((cover = PageHarness::findIn(tiles, tile.tile)));
            _h.click(cover);
            QTRY_COMPARE(_h.router()->currentPath(), tile.route);
            QCOMPARE(_h.router()->currentPage()->argument().value<Item>().id, tile.id);
            _h.router()->pop();
            QTRY_COMPARE(_h.router()->currentPath(), QStringLiteral("/"));
        }
    }

    // A first pass that fails shows its failure as a toast and the page as it is (empty): the home
    // page has no loading or failure view. The application's refresh loads it again.
    void failureIsAToastAndRefreshReloads()
    {
        for (const QString &path : {QStringLiteral("/Users/u-carol/Items"), QStringLiteral("/Users/u-carol/Items/Resume"),
                                    QStringLiteral("/Users/u-carol/Views"), QStringLiteral("/Users/u-carol/Items/Latest"),
                                    QStringLiteral("/LiveTv/Channels")})
            _broken.failing << _broken.prefix() + path;
        QSignalSpy toasts(ToastBar::instance(), &ToastBar::toast);
        const qint64 id = addHomeServer(QStringLiteral("Broken"), _broken);
        HomePageHolder *holder = showHome(id);
        QVERIFY(holder);
        QTRY_VERIFY_WITH_TIMEOUT(holder->hasFailed(), 10000);
        QTRY_VERIFY2(!toasts.isEmpty(), "the failure's toast");
        QVERIFY(_h.find(QStringLiteral("homeList"))->isVisible());
        QVERIFY(rowKeys(holder).isEmpty());
        _h.moveMouseAway();
        QVERIFY(!_h.screenshot(QStringLiteral("home-failed-dark")).isEmpty());

        _broken.failing.clear();
        MyAppState::instance()->refreshCubit()->refresh();
        QTRY_VERIFY_WITH_TIMEOUT(rowKeys(holder).contains(QStringLiteral("resume")), 10000);
        QTRY_VERIFY(!holder->hasFailed());
        QTRY_VERIFY(_h.find(QStringLiteral("homeRowTitle_resume")));
    }

    // However the home page of a server starts (shown with the server current, another server
    // chosen in the pane while home is shown, with and without its lists in the cache, or the
    // first server just added), it opens at its top, the carousel whole, and asks the server once
    // for each of its lists.
    void eachStartOpensAtTheTopAndLoadsOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("another server chosen in the pane, nothing cached") << "choose";
        QTest::newRow("shown with the server current, its lists cached") << "show";
        QTest::newRow("another server chosen in the pane, its lists cached") << "choose";
        QTest::newRow("the first server added") << "add";
    }
    void eachStartOpensAtTheTopAndLoadsOnce()
    {
        QFETCH(QString, how);
        _h.clear();
        _h.setShellServer(std::nullopt);
        HomeFakeServer &server = how == QLatin1String("add") ? _added : _chosen;
        qint64 id = -1;
        if (how == QLatin1String("choose")) {
            const qint64 before = addHomeServer(QStringLiteral("Den"), _emby);
            id = addHomeServer(QStringLiteral("Attic"), server);
            HomePageHolder *first = showHome(before);
            QVERIFY(first);
            QTRY_VERIFY_WITH_TIMEOUT(first->showHeader() && !rowKeys(first).isEmpty(), 10000);
            QTRY_VERIFY(_h.find(QStringLiteral("serverRow_%1").arg(id)));
            QVERIFY(_h.waitForRendering());
            server.http.clearRequests();
            _h.setAnimations(true);
            // The server's answers come while the page is still moving from the click (a real
            // server answers within the 300 ms of the scroll to the top).
            server.holdGate = QStringLiteral("start");
            QVERIFY(_h.clickAt(_h.find(QStringLiteral("serverRow_%1").arg(id))));
            QTRY_VERIFY_WITH_TIMEOUT(server.http.heldCount(QStringLiteral("start")) > 0, 10000);
            server.holdGate.clear();
            server.http.release(QStringLiteral("start"));
        } else if (how == QLatin1String("show")) {
            id = addHomeServer(QStringLiteral("Attic"), server);
            server.http.clearRequests();
            _h.setAnimations(true);
            QVERIFY(showHome(id));
        } else {
            QVERIFY(_h.showComponent(QStringLiteral("MyHomePage")));
            QQuickItem *entry = nullptr;
            QTRY_VERIFY((entry = addServerEntry()));
            QVERIFY(_h.clickAt(entry));
            QQuickItem *address = nullptr;
            QTRY_VERIFY((address = _h.findVisible(QStringLiteral("addressField"))));
            QVERIFY(_h.waitForRendering());
            QVERIFY(_h.clickInto(address));
            QVERIFY(_h.typeText(server.http.baseUrl().toString()));
            for (int field = 0; field < 3; ++field)
                _h.key(Qt::Key_Return);   // on to port, path, user name
            QVERIFY(_h.typeText(QStringLiteral("carol")));
            _h.key(Qt::Key_Return);
            server.http.clearRequests();
            _h.setAnimations(true);
            QVERIFY(_h.typeText(QStringLiteral("pw-carol\n")));   // Enter in the password field logs in
            QTRY_VERIFY_WITH_TIMEOUT(EmbyServerCubit::instance().state().servers
                                         && EmbyServerCubit::instance().state().servers->size() == 1,
                                     10000);
            id = *EmbyServerCubit::instance().state().servers->first().id();
        }

        HomePageHolder *holder = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((holder = shownHolder()) && holder->serverIdValue() == QVariant(id), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(holder->showHeader() && rowKeys(holder).contains(QStringLiteral("latest:lib-live"))
                                     && !holder->cubit()->isLoading(),
                                 10000);
        QQuickItem *list = _h.find(QStringLiteral("homeList"));
        for (QQuickItem *candidate : _h.findAll(QStringLiteral("homeList"))) {
            if (candidate->isVisible())
                list = candidate;
        }
        QVERIFY(list);
        QTRY_VERIFY2_WITH_TIMEOUT(qAbs(list->property("contentY").toDouble() - list->property("originY").toDouble()) < 0.5,
                                  qPrintable(QStringLiteral("the page rests %1 px below its top")
                                                 .arg(list->property("contentY").toDouble()
                                                      - list->property("originY").toDouble())),
                                  5000);
        _h.setAnimations(false);
        QTest::qWait(300);   // nothing more is asked
        QCOMPARE(server.countTo(QStringLiteral("/Users/u-carol/Views")), 1);
        QCOMPARE(server.countTo(QStringLiteral("/Users/u-carol/Items/Resume")), 1);
        QCOMPARE(server.countTo(QStringLiteral("/Shows/NextUp")), server.jellyfin ? 1 : 0);
        QCOMPARE(server.countTo(QStringLiteral("/LiveTv/Channels")), 1);
        QVERIFY(server.countTo(QStringLiteral("/Users/u-carol/Items")) <= 1);
    }

    // The key that protects the saved sign-ins is lost: the server's login cannot be read. Home
    // asks the server nothing (no request with an empty user id or token, not its lists, not the
    // user's picture) and says that the server needs a new sign-in; choosing the server in the pane
    // opens its dialog saying why; signing in again from home's button loads the page.
    void aLostKeyAsksToSignInAndSendsNothing()
    {
        _h.clear();
        _h.setShellServer(std::nullopt);
        EmbyServer::Fields fields = _h.serverFields(QStringLiteral("Attic"));
        fields.serverUrl = _locked.http.baseUrl().toString();
        fields.avatarTag = QStringLiteral("avatar-1");
        fields.isActive = false;   // as the start's login check leaves it
        const qint64 id = _h.addServer(fields);
        const QString keys = DataProtection::keyDirectory();
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        DataProtection::setKeyDirectory(elsewhere.path());
        const auto keyBack = qScopeGuard([&] { DataProtection::setKeyDirectory(keys); });
        QCoro::waitFor(EmbyServerCubit::instance().getServerList());
        QVERIFY(embyServerById(id).tokenUnreadable());
        _locked.http.clearRequests();
        const auto sent = [this] {
            QStringList lines;
            for (const FakeRequest &r : _locked.http.requests())
                lines << QString::fromLatin1(r.method + ' ' + r.target);
            return lines.join(QLatin1Char('\n'));
        };

        HomePageHolder *holder = showHome(id);
        QVERIFY(holder);
        QQuickItem *notice = nullptr;
        QTRY_VERIFY2_WITH_TIMEOUT((notice = _h.findVisible(QStringLiteral("homeSignInNeeded"))),
                                  "home does not say that the server needs a new sign-in", 10000);
        QCOMPARE(_h.find(QStringLiteral("homeSignInNeededTitle"))->property("text").toString(),
                 QStringLiteral("This server needs a new sign-in"));
        QVERIFY(_h.findVisible(QStringLiteral("homeSignInButton")));
        QTest::qWait(300);   // nothing more is asked
        QVERIFY2(_locked.http.requests().isEmpty(), qPrintable(sent()));
        _h.moveMouseAway();
        for (bool dark : {true, false}) {
            _h.setDark(dark);
            QVERIFY(!_h.screenshot(QStringLiteral("home-sign-in-needed-%1").arg(dark ? "dark" : "light")).isEmpty());
        }
        _h.setDark(true);

        // Each way to the dialog asks to sign in again and says why; nothing is sent meanwhile.
        const auto dialogAsks = [this](const char *how) {
            QQuickItem *content = nullptr;
            QTRY_VERIFY2_WITH_TIMEOUT((content = _h.findVisible(QStringLiteral("serverDialogContent"))),
                                      qPrintable(QStringLiteral("no dialog after %1").arg(QLatin1String(how))), 10000);
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(content);
            QVERIFY(face);
            QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Sign In Again"));
            QQuickItem *reason = _h.findVisible(QStringLiteral("signInAgainReason"));
            QVERIFY2(reason, "the dialog does not say why it asks");
            QVERIFY(reason->property("text").toString().contains(QLatin1String("cannot be read")));
            QCOMPARE(_h.find(QStringLiteral("usernameField"))->property("text").toString(), QStringLiteral("carol"));
        };
        QVERIFY(_h.clickAt(_h.find(QStringLiteral("serverRow_%1").arg(id))));
        dialogAsks("choosing the server");
        if (QTest::currentTestFailed())
            return;
        QVERIFY(_h.waitForRendering());
        for (bool dark : {true, false}) {
            _h.setDark(dark);
            QVERIFY(!_h.screenshot(QStringLiteral("sign-in-again-dialog-%1").arg(dark ? "dark" : "light")).isEmpty());
        }
        _h.setDark(true);
        QTest::qWait(300);
        QVERIFY2(_locked.http.requests().isEmpty(), qPrintable(sent()));
        // Escape lets the field go, then closes the dialog.
        _h.key(Qt::Key_Escape);
        _h.key(Qt::Key_Escape);
        QTRY_VERIFY(!_h.findVisible(QStringLiteral("serverDialogContent")));

        QVERIFY(_h.clickAt(_h.findVisible(QStringLiteral("homeSignInButton"))));
        dialogAsks("home's Sign In Again");
        if (QTest::currentTestFailed())
            return;
        QVERIFY(_h.clickInto(_h.findVisible(QStringLiteral("passwordField"))));
        QVERIFY(_h.typeText(QStringLiteral("pw-carol\n")));   // Enter in the password field logs in
        QTRY_VERIFY2_WITH_TIMEOUT(!holder->property("signInNeeded").toBool(), "the new sign-in does not reach home", 10000);
        QTRY_VERIFY_WITH_TIMEOUT(rowKeys(holder).contains(QStringLiteral("resume")), 10000);
        QVERIFY(!_h.findVisible(QStringLiteral("homeSignInNeeded")));
        // The rows' pictures are asked for too, so that every kind of request home sends is weighed
        // below, whether the pictures came before the check or not.
        const auto isPicture = [](const FakeRequest &r) { return r.path.contains(QLatin1String("/Images/")); };
        const auto picturesAsked = [&] {
            const QList<FakeRequest> all = _locked.http.requests();
            return std::any_of(all.cbegin(), all.cend(), isPicture);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(picturesAsked(), qPrintable(QStringLiteral("no picture of the rows asked for:\n") + sent()), 10000);
        // Whatever went to the server went with the new login; pictures go by their tag, with no
        // token at all.
        for (const FakeRequest &r : _locked.http.requests()) {
            if (r.path.endsWith(QLatin1String("/AuthenticateByName")) || r.path.endsWith(QLatin1String("/Info/Public")))
                continue;
            const QString token = r.queryItem(QStringLiteral("X-Emby-Token"));
            QVERIFY2(!r.path.contains(QLatin1String("/Users//"))
                         && (token == QLatin1String("tok-1") || (isPicture(r) && token.isEmpty())),
                     qPrintable(QString::fromLatin1(r.method + ' ') + r.path + QStringLiteral(" with the token \"%1\"").arg(token)));
        }
    }

    // Both themes, with recommendations on and off (libraries first while they are off).
    void screenshots()
    {
        const qint64 id = addHomeServer(QStringLiteral("Den"), _jellyfin);
        HomePageHolder *holder = showHome(id);
        QVERIFY(holder);
        QTRY_VERIFY(_h.find(QStringLiteral("homeRecommendPage_0")));
        QTRY_VERIFY(_h.find(QStringLiteral("homeRowTitle_latest:lib-movies")));
        QTRY_VERIFY2_WITH_TIMEOUT(backdropReady(), "the backdrop does not load", 10000);
        _h.moveMouseAway();
        for (bool dark : {true, false}) {
            _h.setDark(dark);
            QVERIFY(!_h.screenshot(QStringLiteral("home-%1").arg(dark ? "dark" : "light")).isEmpty());
        }
        // Narrow and wide windows: the carousel's height follows the width, capped by the window.
        for (int width : {600, 1200, 2400}) {
            resizeWindow(QSize(width, 900));
            QTRY_COMPARE(carousel()->width(), _h.find(QStringLiteral("homePage"))->width());
            QTRY_COMPARE(carousel()->property("pageHeight").toDouble(),
                         home_recommend::headerHeight(carousel()->width(), 900));
            QTRY_VERIFY2_WITH_TIMEOUT(backdropReady(), "the backdrop at the new size does not load", 10000);
            _h.moveMouseAway();
            for (bool dark : {true, false}) {
                _h.setDark(dark);
                QVERIFY(!_h.screenshot(QStringLiteral("home-%1-%2").arg(width).arg(dark ? "dark" : "light")).isEmpty());
            }
        }
        resizeWindow(QSize(1400, 900));

        // Further down: the latest rows, posters for films, landscape pictures for shows.
        QQuickItem *latest = nullptr;
        QTRY_VERIFY((latest = _h.find(QStringLiteral("homeRow_latest:lib-movies"))));
        scrollTo(latest);
        _h.moveMouseAway();
        for (bool dark : {true, false}) {
            _h.setDark(dark);
            QVERIFY(!_h.screenshot(QStringLiteral("home-rows-%1").arg(dark ? "dark" : "light")).isEmpty());
        }
        scrollTo(_h.find(QStringLiteral("homeAppBar")));

        setSettings(true);
        QTRY_COMPARE(rowKeys(holder).value(0), QStringLiteral("library"));
        QTRY_VERIFY(!carousel());
        for (bool dark : {true, false}) {
            _h.setDark(dark);
            QVERIFY(!_h.screenshot(QStringLiteral("home-norecommend-%1").arg(dark ? "dark" : "light")).isEmpty());
        }
        _h.setDark(true);
    }
};

QTEST_MAIN(TestHomePage)
#include "tst_home_page.moc"
