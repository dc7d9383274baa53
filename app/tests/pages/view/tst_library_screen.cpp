// The library screen ("/view") and the filtered list screen ("/view/filter") in the page harness,
// against the fake media library:
//   - the tabs follow the library's kind; each tab loads its own list when first shown (its query
//     in the server's log) and shows its rows; the all-items tab has the shuffle button except in
//     live TV;
//   - reaching the end of the grid asks for the next page from the number of items loaded;
//   - a failed first load shows the error view, whose retry loads the list; a failing next page
//     is asked for and told once however long the wheel turns, and the end of the grid offers
//     its retry;
//   - a filtered list lists the items of its filter;
//   - shuffle draws an item and hands it to the player program (a fake one here); in a series
//     library it is the first episode of a random series;
//   - screenshots in the dark and the light theme.
#include "page_harness.h"
#include "media_library_fixture.h"

#include "common/global/app_config_cubit.h"
#include "common/network/error_toast.h"
#include "common/state/emby_server_cubit.h"
#include "models/local/playback_data.h"
#include "pages/player/qt_player_launcher.h"
#include "pages/view/view_list_holder.h"
#include "s.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

class TestLibraryScreen : public QObject
{
    Q_OBJECT

    PageHarness _h;
    MediaLibraryFixture _library;
    qint64 _serverId = -1;
    QTemporaryDir _playerDir;

    static QVariantMap library(const QString &id, const QString &name, const QString &collectionType)
    {
        return {{QStringLiteral("Id"), id},
                {QStringLiteral("Name"), name},
                {QStringLiteral("Type"), QStringLiteral("CollectionFolder")},
                {QStringLiteral("CollectionType"), collectionType}};
    }

    QQuickItem *tabPage(const QString &tab) const { return _h.find(QStringLiteral("tabPage_") + tab); }

    QQuickItem *tabButton(int index) const
    {
        QVariant tab;
        QMetaObject::invokeMethod(_h.find(QStringLiteral("viewTabs")), "tabAt", Q_RETURN_ARG(QVariant, tab),
                                  Q_ARG(QVariant, index));
        return tab.value<QQuickItem *>();
    }

    // The requests for item lists (and the other list calls) since the last clear.
    QList<FakeRequest> listRequests(const QString &pathPart)
    {
        QList<FakeRequest> found;
        for (const FakeRequest &request : _h.server().requests()) {
            if (request.path.contains(pathPart))
                found << request;
        }
        return found;
    }

    // Whether the server record holds a sort and a cover type for this library.
    bool choicesStored(const QString &libraryId) const
    {
        const std::optional<EmbyServer> server = embyServerByIdMaybe(_serverId);
        if (!server)
            return false;
        bool sorted = false;
        bool covered = false;
        for (const ViewSortData &entry : server->viewSortList())
            sorted = sorted || entry.id == libraryId;
        for (const ViewCoverTypeData &entry : server->viewCoverTypeList())
            covered = covered || entry.id == libraryId;
        return sorted && covered;
    }
    bool filterStored(const QString &libraryId) const
    {
        const std::optional<EmbyServer> server = embyServerByIdMaybe(_serverId);
        if (!server)
            return false;
        const QList<ViewFilterData> filters = server->viewFilterList();
        return std::any_of(filters.begin(), filters.end(),
                           [&libraryId](const ViewFilterData &entry) { return entry.id == libraryId; });
    }

    // The grid view of a list page (poster or episode tiles).
    static QQuickItem *gridView(QQuickItem *page)
    {
        QQuickItem *grid = PageHarness::findIn(page, QStringLiteral("itemCoverGrid"));
        return grid ? grid : PageHarness::findIn(page, QStringLiteral("episodeCoverGrid"));
    }
    static int gridCount(QQuickItem *page)
    {
        QQuickItem *grid = gridView(page);
        return grid ? grid->parentItem()->property("count").toInt() : -1;   // the items, not the rows
    }
    // The first tile of a list page.
    static QQuickItem *firstTile(QQuickItem *page)
    {
        QQuickItem *tile = PageHarness::findIn(page, QStringLiteral("itemCover_0"));
        return tile ? tile : PageHarness::findIn(page, QStringLiteral("episodeCover_0"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_h.setUp(QSize(1100, 760)));
        QVERIFY(_playerDir.isValid());
        _h.server().onPrefix("GET", QStringLiteral("/emby/Users/u-carol"),
                             FakeResponse::json(R"({"Name":"carol","Id":"u-carol"})"));
        _library.total = 130;
        _library.install(_h.server());
        _serverId = _h.addServer(QStringLiteral("Living room"));
        QVERIFY(_serverId > 0);
        _h.setShellServer(_serverId);

        // The player program is the fake one; the launcher's window and server services do nothing.
        ZelvoPlayer::setProgramPath(QStringLiteral(FAKE_PLAYER));
        ZelvoPlayerServices &services = ZelvoPlayer::services();
        services.hideWindow = [] {};
        services.showWindow = [] {};
        services.setAlwaysOnTop = [](bool) {};
        services.focusWindow = [] {};
        services.isWindowMaximized = [] { return false; };
        services.findServer = [](qint64 id) { return embyServerByIdMaybe(id); };
        services.updateTraktHistory = [](EmbyServer, Item, bool) {};
    }

    void init()
    {
        _h.clear();
        _library.failBySort.clear();
        _library.failFromStart = -1;
        _library.valueCounts.clear();
        _library.valuesIgnorePaging = false;
        _h.server().clearRequests();
        _h.setDark(true);
    }

    // Tabs by the library's kind; each loads its list when first shown and shows its rows.
    void tabsLoadTheirLists_data()
    {
        QTest::addColumn<QString>("collectionType");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QStringList>("requestPaths");   // per tab: the path its list asks
        QTest::addColumn<QStringList>("sortBy");         // per tab: its SortBy ("-" none)
        QTest::addColumn<bool>("shuffle");

        QTest::newRow("films")
            << "movies"
            << QStringList{"all", "resume", "favorite", "genre", "tag", "boxSet", "folder"}
            << QStringList{"/Items", "/Items/Resume", "/Items", "/Genres", "/Items", "/Items", "/Items"}
            << QStringList{"DateCreated,SortName", "-", "SortName,SortName", "SortName", "SortName",
                           "DateLastContentAdded,SortName", "IsFolder,Filename"}
            << true;
        QTest::newRow("live TV: all, favourites, tags; no shuffle")
            << "livetv" << QStringList{"all", "favorite", "tag"} << QStringList{"/Items", "/Items", "/Items"}
            << QStringList{"DefaultChannelOrder,SortName", "SortName,SortName", "SortName"} << false;
    }
    void tabsLoadTheirLists()
    {
        QFETCH(QString, collectionType);
        QFETCH(QStringList, tabs);
        QFETCH(QStringList, requestPaths);
        QFETCH(QStringList, sortBy);
        QFETCH(bool, shuffle);

        QQuickItem *screen = _h.showRoute(QStringLiteral("/view"),
                                          QVariantList{_serverId, library("lib-" + collectionType, "Films", collectionType)});
        QVERIFY(screen);
        QTRY_VERIFY2(_h.find(QStringLiteral("viewTabs")), "the tab row");
        QCOMPARE(_h.find(QStringLiteral("viewTabs"))->property("count").toInt(), tabs.size());
        QCOMPARE(PageHarness::findIn(screen, QStringLiteral("viewTitle"))->property("text").toString(), QStringLiteral("Films"));

        for (int i = 0; i < tabs.size(); ++i) {
            const QString tab = tabs[i];
            if (i > 0) {
                // A tab not shown yet has asked for nothing.
                QVERIFY2(!tabPage(tab)->property("item").value<QObject *>(), qPrintable(tab + " started early"));
                _h.click(tabButton(i));
            }
            QTRY_VERIFY2_WITH_TIMEOUT(tabPage(tab)->isVisible(), qPrintable(tab + " shown"), 10000);
            QQuickItem *page = tabPage(tab);
            QTRY_VERIFY2_WITH_TIMEOUT(firstTile(page), qPrintable(tab + ": its first row"), 15000);
            QVERIFY(firstTile(page)->isVisible());
            if (i > 0)
                QVERIFY2(!PageHarness::findIn(page, QStringLiteral("shuffleButton"))->isVisible(), qPrintable(tab + " has no shuffle"));
            // Its own query is in the server's log.
            bool asked = false;
            for (const FakeRequest &request : listRequests(requestPaths[i])) {
                if (!request.path.endsWith(requestPaths[i]))
                    continue;
                if (sortBy[i] == QLatin1String("-") || request.queryItem(QStringLiteral("SortBy")) == sortBy[i])
                    asked = true;
            }
            QVERIFY2(asked, qPrintable(tab + " did not ask " + requestPaths[i] + " sorted by " + sortBy[i]));
            QTRY_COMPARE(PageHarness::findIn(page, QStringLiteral("totalText"))->property("text").toString(),
                         tab == QLatin1String("genre") ? QStringLiteral("2 Items")
                                                       : QStringLiteral("130 Items"));
        }
        // Back to the first tab: its rows are still there, nothing asked again.
        _h.server().clearRequests();
        _h.click(tabButton(0));
        QTRY_VERIFY(tabPage(QStringLiteral("all"))->isVisible());
        QCOMPARE(gridCount(tabPage(QStringLiteral("all"))), 60);
        QTest::qWait(100);
        QCOMPARE(listRequests(QStringLiteral("/Items")).size(), 0);
        // The shuffle button sits in the all-items tab only, and not in live TV.
        QQuickItem *shuffleButton = PageHarness::findIn(tabPage(QStringLiteral("all")), QStringLiteral("shuffleButton"));
        QVERIFY(shuffleButton);
        QCOMPARE(shuffleButton->isVisible(), shuffle);
    }

    // A genre of the genre tab opens its filtered list within the library, also when the server
    // sent it without a parent.
    void genreTileOpensItsListInTheLibrary()
    {
        _h.server().onRegex("GET", QRegularExpression(QStringLiteral("^/emby/Genres$")),
                            FakeResponse::json(QJsonObject{
                                {"Items", QJsonArray{QJsonObject{{"Id", "g-7"}, {"Name", "Drama"}, {"Type", "Genre"}}}},
                                {"TotalRecordCount", 1}}));
        QQuickItem *screen = _h.showRoute(QStringLiteral("/view"),
                                          QVariantList{_serverId, library("lib-genres", "Films", "movies")});
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(tabPage(QStringLiteral("all")) && firstTile(tabPage(QStringLiteral("all"))), 15000);
        QVERIFY(_h.waitForRendering());
        _h.click(tabButton(3));
        QQuickItem *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = tabPage(QStringLiteral("genre"))) && firstTile(page)
                                     && firstTile(page)->isVisible(),
                                 15000);
        _h.click(firstTile(page));
        QTRY_COMPARE(_h.router()->currentPath(), QStringLiteral("/view/filter"));
        const QVariantMap filter = _h.router()->currentPage()->argument().toMap();
        QCOMPARE(filter.value("type").toInt(), 2);
        QCOMPARE(filter.value("id").toString(), QStringLiteral("g-7"));
        QCOMPARE(filter.value("parentId").toString(), QStringLiteral("lib-genres"));
        _h.router()->pop();
        _h.server().clearRoutes();
        _h.server().onPrefix("GET", QStringLiteral("/emby/Users/u-carol"),
                             FakeResponse::json(R"({"Name":"carol","Id":"u-carol"})"));
        _library.install(_h.server());
    }

    // Reaching the end of the grid asks for the next page from the number of items loaded.
    void endOfGridLoadsNextPage()
    {
        QQuickItem *screen = _h.showRoute(QStringLiteral("/view"),
                                          QVariantList{_serverId, library("lib-paging", "Films", "movies")});
        QVERIFY(screen);
        QQuickItem *page = nullptr;
        QTRY_VERIFY((page = tabPage(QStringLiteral("all"))) && firstTile(page));
        QCOMPARE(gridCount(page), 60);
        QQuickItem *grid = gridView(page);
        QMetaObject::invokeMethod(grid, "positionViewAtEnd");
        QTRY_COMPARE_WITH_TIMEOUT(gridCount(page), 120, 15000);
        QMetaObject::invokeMethod(grid, "positionViewAtEnd");
        QTRY_COMPARE_WITH_TIMEOUT(gridCount(page), 130, 15000);
        QStringList starts;
        for (const FakeRequest &request : listRequests(QStringLiteral("/Items"))) {
            if (request.queryItem(QStringLiteral("ParentId")) == QLatin1String("lib-paging")
                && request.queryItem(QStringLiteral("SortBy")) == QLatin1String("DateCreated,SortName"))
                starts << request.queryItem(QStringLiteral("StartIndex"));
        }
        // The first page from the network (after the cache miss), then 60 and 120, each once.
        QCOMPARE(starts.count(QStringLiteral("60")), 1);
        QCOMPARE(starts.count(QStringLiteral("120")), 1);
    }

    // The grid with the keyboard: one Tab stop whose current tile the arrows move (Down keeps the
    // column, Right at a row's end goes on to the next row, Left and Up stop at the first tile), the
    // tile in sight and drawn; End goes to the last tile loaded, which asks for the next page, and
    // End again reaches the last of the library.
    void theKeyboardWalksTheGrid()
    {
        QQuickItem *screen = _h.showRoute(QStringLiteral("/view"),
                                          QVariantList{_serverId, library("lib-keys", "Films", "movies")});
        QVERIFY(screen);
        QQuickItem *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = tabPage(QStringLiteral("all"))) && firstTile(page), 15000);
        QCOMPARE(gridCount(page), 60);
        QQuickItem *grid = gridView(page);
        QVERIFY(_h.waitForRendering());
        const int columns = grid->parentItem()->property("columns").toInt();
        QVERIFY(columns > 1);
        _h.focusScene();
        grid->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(_h.waitForRendering());
        const auto current = [this]() -> QString {
            QQuickItem *item = _h.window()->activeFocusItem();
            return item ? item->objectName() : QString();
        };
        const auto inSight = [&] {
            QQuickItem *tile = _h.window()->activeFocusItem();
            QQuickItem *ring = tile ? PageHarness::findIn(tile, QStringLiteral("coverFocusRing")) : nullptr;
            if (!ring)
                return false;
            const QRectF at = tile->mapRectToItem(grid, QRectF(0, 0, tile->width(), tile->height()));
            return ring->isVisible() && at.top() >= -1 && at.bottom() <= grid->height() + 1;
        };
        struct Step
        {
            int key;
            int tile;
        };
        for (const Step step : {Step{Qt::Key_Left, 0}, Step{Qt::Key_Up, 0}, Step{Qt::Key_Down, columns},
                                Step{Qt::Key_Right, columns + 1}, Step{Qt::Key_Up, 1},
                                Step{Qt::Key_Right, 2}}) {
            _h.key(step.key);
            QVERIFY(_h.waitForRendering());
            QCOMPARE(current(), QStringLiteral("itemCover_%1").arg(step.tile));
            QVERIFY2(inSight(), qPrintable(current() + " is not drawn in sight"));
        }
        for (int i = 2; i < columns - 1; ++i)
            _h.key(Qt::Key_Right);
        _h.key(Qt::Key_Right);   // the row's end: on to the next row
        QVERIFY(_h.waitForRendering());
        QCOMPARE(current(), QStringLiteral("itemCover_%1").arg(columns));
        _h.key(Qt::Key_End);
        QVERIFY(_h.waitForRendering());
        QCOMPARE(current(), QStringLiteral("itemCover_59"));
        QVERIFY2(inSight(), "the last tile is not drawn in sight");
        QTRY_COMPARE_WITH_TIMEOUT(gridCount(page), 120, 15000);
        _h.key(Qt::Key_End);
        QTRY_COMPARE_WITH_TIMEOUT(gridCount(page), 130, 15000);
        _h.key(Qt::Key_End);
        QVERIFY(_h.waitForRendering());
        QCOMPARE(current(), QStringLiteral("itemCover_129"));
        QVERIFY2(inSight(), "the library's last tile is not drawn in sight");
        _h.key(Qt::Key_Home);
        QVERIFY(_h.waitForRendering());
        QCOMPARE(current(), QStringLiteral("itemCover_0"));
        QVERIFY2(inSight(), "the first tile is not drawn in sight");
        _h.key(Qt::Key_Right);
        _h.moveMouseAway();
        for (const bool dark : {true, false}) {
            _h.setDark(dark);
            QVERIFY(_h.waitForRendering());
            QVERIFY(!_h.screenshot(QStringLiteral("grid-focus-%1").arg(dark ? "dark" : "light")).isEmpty());
        }
    }

    // The next page keeps failing while the user goes on turning the wheel at the end of the grid:
    // the failure is asked for and told once, not once per notch; the row at the end of the grid
    // says so (on the accessibility bus too) and its retry asks again, which, the server well
    // again, brings the page.
    void failingNextPageIsToldOnce()
    {
        QStringList toasts;
        const QMetaObject::Connection counting = connect(&ToastUtil::instance(), &ToastUtil::toastRequested, this,
                                                         [&toasts](const QString &text, ToastSeverity) { toasts << text; });
        const auto nextPages = [this] {
            int n = 0;
            for (const FakeRequest &request : listRequests(QStringLiteral("/Items"))) {
                if (request.queryItem(QStringLiteral("ParentId")) == QLatin1String("lib-failing")
                    && request.queryItem(QStringLiteral("StartIndex")) == QLatin1String("60"))
                    ++n;
            }
            return n;
        };
        _library.failFromStart = 60;
        QQuickItem *screen = _h.showRoute(QStringLiteral("/view"),
                                          QVariantList{_serverId, library("lib-failing", "Films", "movies")});
        QVERIFY(screen);
        QQuickItem *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = tabPage(QStringLiteral("all"))) && firstTile(page), 15000);
        auto *holder = page->property("item").value<QQuickItem *>()->property("holder").value<ViewListHolder *>();
        QVERIFY(holder);
        QQuickItem *grid = gridView(page);
        // Wheeling down to the end and on, back and forth there: each notch once the last one
        // has settled.
        const auto settled = [&] {
            QTRY_VERIFY2_WITH_TIMEOUT(!holder->controller()->isBusy(), "the page asked for settled", 10000);
        };
        for (int notch = 0; notch < 30; ++notch) {
            QVERIFY(_h.wheel(grid, 1));
            settled();
        }
        QTRY_COMPARE_WITH_TIMEOUT(nextPages(), 1, 10000);
        for (int notch = 0; notch < 10; ++notch) {
            QVERIFY(_h.wheel(grid, -1));
            settled();
            QVERIFY(_h.wheel(grid, 1));
            settled();
        }
        QCOMPARE(nextPages(), 1);
        QCOMPARE(gridCount(page), 60);
        QCOMPARE(toasts.size(), 1);
        QQuickItem *row = PageHarness::findIn(page, QStringLiteral("loadMoreFailure"));
        QVERIFY2(row && row->isVisible(), "the failure at the end of the grid");
        QVERIFY(PageHarness::findAccessible(_h.window(), QAccessible::AlertMessage, S::current().loadMoreFailure()));
        _h.moveMouseAway();
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("view-more-failed-dark"));
        _h.setDark(false);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("view-more-failed-light"));

        _library.failFromStart = -1;
        QVERIFY(_h.clickAt(PageHarness::findIn(page, QStringLiteral("loadMoreRetry"))));
        QTRY_COMPARE_WITH_TIMEOUT(gridCount(page), 120, 15000);
        QCOMPARE(nextPages(), 2);
        QTRY_VERIFY(!PageHarness::findIn(page, QStringLiteral("loadMoreFailure"))->isVisible());
        QCOMPARE(toasts.size(), 1);
        disconnect(counting);
    }

    // A library with more tags than one answer may hold: the sheet offers every one of them, and
    // the last can be chosen. From a server that sends its whole list whatever is asked, what
    // had to be left out is said under the section (on the accessibility bus too).
    void longFilterListsComeWhole_data()
    {
        QTest::addColumn<bool>("ignoresPaging");
        QTest::addColumn<int>("offered");
        QTest::newRow("a server that pages") << false << 12000;
        QTest::newRow("a server that sends everything at once") << true << 10000;
    }
    void longFilterListsComeWhole()
    {
        QFETCH(bool, ignoresPaging);
        QFETCH(int, offered);
        _library.valueCounts.insert(QStringLiteral("Tags"), 12000);
        _library.valuesIgnorePaging = ignoresPaging;
        const QString libraryId = ignoresPaging ? QStringLiteral("lib-tags-whole") : QStringLiteral("lib-tags-paged");
        QQuickItem *screen = _h.showRoute(QStringLiteral("/view"), QVariantList{_serverId, library(libraryId, "Films", "movies")});
        QVERIFY(screen);
        QQuickItem *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = tabPage(QStringLiteral("all"))) && firstTile(page), 15000);
        auto *holder = page->property("item").value<QQuickItem *>()->property("holder").value<ViewListHolder *>();
        QVERIFY(holder);
        QTRY_COMPARE_WITH_TIMEOUT(holder->filterValues()->state().tags.size(), offered, 20000);

        QVERIFY(_h.clickAt(PageHarness::findIn(page, QStringLiteral("filterButton"))));
        QTRY_VERIFY_WITH_TIMEOUT(_h.findVisible(QStringLiteral("filterSheetContent")), 5000);
        QQuickItem *tags = _h.find(QStringLiteral("tagsSelector"));
        QVERIFY(tags && tags->isVisible());
        QQuickItem *note = PageHarness::findIn(tags, QStringLiteral("selectorNote"));
        const QString cut = S::current().filterValuesCut(10000, 12000);
        if (ignoresPaging) {
            QVERIFY2(note && note->isVisible(), "what was left out is said under the tags");
            QCOMPARE(note->property("text").toString(), cut);
            QVERIFY(PageHarness::findAccessible(_h.window(), QAccessible::AlertMessage, cut));
            QTest::qWait(300);   // the sheet's opening transition
            _h.moveMouseAway();
            _h.screenshot(QStringLiteral("filter-cut-dark"));
            _h.setDark(false);
            QVERIFY(_h.waitForRendering());
            _h.screenshot(QStringLiteral("filter-cut-light"));
        } else {
            QVERIFY2(!note || !note->isVisible(), "nothing left out, nothing to say");
        }

        // The last tag, chosen from the end of the list, filters the list.
        QVERIFY(_h.clickAt(PageHarness::findIn(tags, QStringLiteral("selectorField"))));
        QQuickItem *rows = nullptr;
        QTRY_VERIFY((rows = _h.findVisible(QStringLiteral("selectorListView"))));
        QCOMPARE(rows->property("count").toInt(), offered);
        QMetaObject::invokeMethod(rows, "positionViewAtEnd");
        const QString last = QStringLiteral("selectorRow_%1").arg(offered - 1);
        QTRY_VERIFY(PageHarness::findIn(rows, last) && PageHarness::findIn(rows, last)->isVisible());
        QCOMPARE(PageHarness::findIn(rows, last)->property("text").toString(), QStringLiteral("Tag %1").arg(offered - 1, 5, 10, QLatin1Char('0')));
        _h.server().clearRequests();
        QVERIFY(_h.clickAt(PageHarness::findIn(rows, last)));
        _h.key(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!listRequests(QStringLiteral("/Items")).isEmpty()
                                     && listRequests(QStringLiteral("/Items")).last().queryItem(QStringLiteral("TagIds"))
                                         == QStringLiteral("Tags%1").arg(offered - 1),
                                 15000);
        _h.key(Qt::Key_Escape);
    }

    // A failed first load shows the error view; its retry loads the list.
    void errorViewRetries()
    {
        _library.failBySort << QStringLiteral("DateCreated,SortName");
        QQuickItem *screen = _h.showRoute(QStringLiteral("/view"),
                                          QVariantList{_serverId, library("lib-error", "Films", "movies")});
        QVERIFY(screen);
        QQuickItem *page = nullptr;
        QTRY_VERIFY((page = tabPage(QStringLiteral("all"))) && PageHarness::findIn(page, QStringLiteral("errorView")));
        QTRY_VERIFY2_WITH_TIMEOUT(PageHarness::findIn(page, QStringLiteral("errorView"))->isVisible(), "the error view", 15000);
        QVERIFY(!gridView(page)->isVisible());
        _h.moveMouseAway();
        _h.screenshot(QStringLiteral("view-error-dark"));

        _library.failBySort.clear();
        _h.click(PageHarness::findIn(page, QStringLiteral("retryButton")));
        QTRY_VERIFY2_WITH_TIMEOUT(firstTile(page), "rows after the retry", 15000);
        QVERIFY(!PageHarness::findIn(page, QStringLiteral("errorView"))->isVisible());
        QCOMPARE(gridCount(page), 60);
    }

    // The bar's choices: a sort pick reloads with the new query, the cover type switches the tiles
    // without a request, a pick in the filter sheet reloads with the filter; all three are found
    // again on reopening.
    void barChoicesReloadAndStay()
    {
        const QVariantList route{_serverId, library("lib-choices", "Films", "movies")};
        QQuickItem *screen = _h.showRoute(QStringLiteral("/view"), route);
        QVERIFY(screen);
        QQuickItem *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = tabPage(QStringLiteral("all"))) && firstTile(page), 15000);
        auto *holder = page->property("item").value<QQuickItem *>()->property("holder").value<ViewListHolder *>();
        QVERIFY(holder);
        QCOMPARE(holder->sortByName(), QStringLiteral("dateCreated"));

        _h.server().clearRequests();
        _h.click(PageHarness::findIn(page, QStringLiteral("sortButton")));
        QTRY_VERIFY(_h.find(QStringLiteral("sortEntry_sortName")) && _h.find(QStringLiteral("sortEntry_sortName"))->isVisible());
        _h.click(_h.find(QStringLiteral("sortEntry_sortName")));
        // The new query's rows replace the old ones.
        QTRY_VERIFY_WITH_TIMEOUT(holder->controller()->model()->count() > 0
                                     && holder->controller()->model()->items().first().id.startsWith(
                                         QStringLiteral("SortName,SortName/")),
                                 15000);
        QCOMPARE(listRequests(QStringLiteral("/Items")).last().queryItem(QStringLiteral("SortOrder")),
                 QStringLiteral("Descending"));

        // Portrait tiles, then landscape ones after the toggle; no request for it.
        QCOMPARE(holder->itemWidth(), 144);
        _h.server().clearRequests();
        _h.click(PageHarness::findIn(page, QStringLiteral("coverTypeButton")));
        QTRY_COMPARE(holder->itemWidth(), 184);
        QCOMPARE(holder->coverTypeName(), QStringLiteral("backdrop"));
        QTest::qWait(100);
        QCOMPARE(listRequests(QStringLiteral("/Items")).size(), 0);
        _h.moveMouseAway();
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("view-backdrop-dark"));
        _h.setDark(false);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("view-backdrop-light"));

        // The filter sheet with the library's values.
        _h.click(PageHarness::findIn(page, QStringLiteral("filterButton")));
        QTRY_VERIFY_WITH_TIMEOUT(_h.find(QStringLiteral("filterSheetContent")) && _h.find(QStringLiteral("filterSheetContent"))->isVisible(), 5000);
        QTest::qWait(300);   // the sheet's opening transition
        _h.screenshot(QStringLiteral("view-filter-sheet-light"));
        _h.setDark(true);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("view-filter-sheet-dark"));
        _h.server().clearRequests();
        _h.click(_h.find(QStringLiteral("favoritesBox")));
        QTRY_VERIFY_WITH_TIMEOUT(!listRequests(QStringLiteral("/Items")).isEmpty()
                                     && listRequests(QStringLiteral("/Items")).last().queryItem(QStringLiteral("Filters"))
                                         == QStringLiteral("IsFavorite"),
                                 15000);
        QVERIFY(holder->libraryFilter().favoritesOnly);
        _h.key(Qt::Key_Escape);

        // The choices are stored for this library and read again by a new screen.
        QTRY_VERIFY_WITH_TIMEOUT(choicesStored(QStringLiteral("lib-choices")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(filterStored(QStringLiteral("lib-choices")), 10000);
        _h.clear();
        screen = _h.showRoute(QStringLiteral("/view"), route);
        QTRY_VERIFY_WITH_TIMEOUT((page = tabPage(QStringLiteral("all"))) && firstTile(page), 15000);
        holder = page->property("item").value<QQuickItem *>()->property("holder").value<ViewListHolder *>();
        QCOMPARE(holder->sortByName(), QStringLiteral("sortName"));
        QCOMPARE(holder->coverTypeName(), QStringLiteral("backdrop"));
        QCOMPARE(PageHarness::findIn(page, QStringLiteral("sortLabel"))->property("text").toString(), QStringLiteral("Title"));
        QVERIFY(holder->libraryFilter().favoritesOnly);
        QVERIFY(PageHarness::findIn(page, QStringLiteral("listBar"))->property("filterActive").toBool());
    }

    // A filtered list shows the items of its filter under the filter's name.
    void filteredList_data()
    {
        QTest::addColumn<QVariantMap>("filter");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("parent");   // "" none

        QTest::newRow("genre of a library")
            << QVariantMap{{"type", 2}, {"name", "Action"}, {"id", "g-1"}, {"parentId", "lib-1"}}
            << "GenreIds"
            << "g-1"
            << "lib-1";
        QTest::newRow("tag of the whole server")
            << QVariantMap{{"type", 1}, {"name", "Noir"}, {"id", "t-1"}, {"parentId", QVariant()}}
            << "TagIds"
            << "t-1"
            << "";
        QTest::newRow("folder") << QVariantMap{{"type", 3}, {"name", "Home videos"}, {"id", "f-1"}}
                                << "Recursive"
                                << "false"
                                << "f-1";
        QTest::newRow("favourite films") << QVariantMap{{"type", 4}, {"name", "Favorite Movies"}, {"itemType", "Movie"}}
                                         << "Filters"
                                         << "IsFavorite"
                                         << "";
        QTest::newRow("favourite episodes")
            << QVariantMap{{"type", 4}, {"name", "Favorite Episodes"}, {"itemType", "Episode"}}
            << "IncludeItemTypes"
            << "Episode"
            << "";
    }
    void filteredList()
    {
        QFETCH(QVariantMap, filter);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, parent);

        QQuickItem *screen = _h.showRoute(QStringLiteral("/view/filter"), QVariantList{_serverId, filter});
        QVERIFY(screen);
        QTRY_VERIFY2_WITH_TIMEOUT(firstTile(screen), "the filtered list's first row", 15000);
        QCOMPARE(PageHarness::findIn(screen, QStringLiteral("viewTitle"))->property("text").toString(), filter.value("name").toString());
        bool asked = false;
        for (const FakeRequest &request : listRequests(QStringLiteral("/Items"))) {
            if (request.queryItem(key) == value
                && (parent.isEmpty() ? !request.hasQueryItem(QStringLiteral("ParentId"))
                                     : request.queryItem(QStringLiteral("ParentId")) == parent))
                asked = true;
        }
        QVERIFY2(asked, qPrintable("no request with " + key + "=" + value));
        const QByteArray tag = QTest::currentDataTag();
        // Favourite episodes show episode tiles.
        QCOMPARE(PageHarness::findIn(screen, QStringLiteral("episodeCoverGrid")) != nullptr, tag == "favourite episodes");
        if (tag == "favourite episodes") {
            _h.moveMouseAway();
            QVERIFY(_h.waitForRendering());
            _h.screenshot(QStringLiteral("view-favourite-episodes-dark"));
            _h.setDark(false);
            QVERIFY(_h.waitForRendering());
            _h.screenshot(QStringLiteral("view-favourite-episodes-light"));
        }
        if (tag == "genre of a library") {
            _h.moveMouseAway();
            _h.screenshot(QStringLiteral("view-filter-dark"));
            _h.setDark(false);
            _h.screenshot(QStringLiteral("view-filter-light"));
        }
    }

    // Shuffle hands the drawn item to the player program: in a film library the first of the
    // random films, in a series library the first episode of a random series.
    void shufflePlays_data()
    {
        QTest::addColumn<QString>("collectionType");
        QTest::addColumn<QString>("itemId");
        QTest::newRow("films") << "movies"
                               << "Random/:0";
        QTest::newRow("series: its first episode") << "tvshows"
                                                   << "ep-1";
    }
    void shufflePlays()
    {
        QFETCH(QString, collectionType);
        QFETCH(QString, itemId);

        if (collectionType == QLatin1String("tvshows")) {
            _h.server().onRegex("GET", QRegularExpression(QStringLiteral("^/emby/Users/[^/]+/Items$")),
                                [this](const FakeRequest &request) {
                                    if (request.queryItem(QStringLiteral("SortBy")) != QLatin1String("Random"))
                                        return FakeResponse::json(QJsonObject{{"Items", QJsonArray()}, {"TotalRecordCount", 0}});
                                    return FakeResponse::json(QJsonObject{
                                        {"Items", QJsonArray{QJsonObject{{"Id", "series-1"}, {"Name", "A series"}, {"Type", "Series"}}}},
                                        {"TotalRecordCount", 1}});
                                });
            _h.server().onRegex("GET", QRegularExpression(QStringLiteral("^/emby/Shows/series-1/Episodes$")),
                                FakeResponse::json(QJsonObject{
                                    {"Items", QJsonArray{QJsonObject{{"Id", "ep-1"}, {"Name", "Pilot"}, {"Type", "Episode"}}}},
                                    {"TotalRecordCount", 1}}));
        }
        const QString record = _playerDir.filePath(QString::fromLatin1(QTest::currentDataTag()).left(5));
        const QString release = record + QStringLiteral(".release");
        qputenv("FAKE_MPV_RECORD", record.toUtf8());
        qputenv("FAKE_MPV_RELEASE", release.toUtf8());

        QQuickItem *screen = _h.showRoute(QStringLiteral("/view"),
                                          QVariantList{_serverId, library("lib-shuffle", "Shuffle", collectionType)});
        QVERIFY(screen);
        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = PageHarness::findIn(tabPage(QStringLiteral("all")), QStringLiteral("shuffleButton"))) && button->isVisible());
        _h.click(button);
        QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(record + QStringLiteral("/args")), "the player program started", 20000);
        QFile argsFile(record + QStringLiteral("/args"));
        QVERIFY(argsFile.open(QIODevice::ReadOnly));
        const QList<QByteArray> args = argsFile.readAll().split('\0');
        QVERIFY(args.size() >= 2);
        QCOMPARE(args[0], QByteArray("--playbackData"));
        QFile startup(QString::fromUtf8(args[1]));
        QVERIFY2(startup.open(QIODevice::ReadOnly), "the start-up file is there while the player runs");
        const QByteArray request = startup.readAll();
        QVERIFY2(request.contains(itemId.toUtf8()), request.left(400).constData());
        QFile(release).open(QIODevice::WriteOnly);
        QTRY_VERIFY2_WITH_TIMEOUT(!PageHarness::findIn(screen, QStringLiteral("shuffleLoading"))->isVisible(), "the indicator goes", 10000);

        if (collectionType == QLatin1String("tvshows")) {
            bool drewSeries = false;
            for (const FakeRequest &r : listRequests(QStringLiteral("/Items"))) {
                if (r.queryItem(QStringLiteral("SortBy")) == QLatin1String("Random"))
                    drewSeries = r.queryItem(QStringLiteral("IncludeItemTypes")) == QLatin1String("Series")
                        && r.queryItem(QStringLiteral("Limit")) == QLatin1String("1");
            }
            QVERIFY(drewSeries);
            QCOMPARE(listRequests(QStringLiteral("/Shows/series-1/Episodes")).value(0).queryItem(QStringLiteral("Limit")),
                     QStringLiteral("1"));
            // The fixture's routes again for the tests after this one.
            _h.server().clearRoutes();
            _h.server().onPrefix("GET", QStringLiteral("/emby/Users/u-carol"),
                                 FakeResponse::json(R"({"Name":"carol","Id":"u-carol"})"));
            _library.install(_h.server());
        }
    }

    // With the in-app player chosen, shuffle opens the player page with the drawn item.
    void shuffleOpensInAppPlayer()
    {
        AppConfigUpdate changes;
        changes.playerType = qint64(1);
        auto updating = AppConfigCubit::instance()->update(changes);
        QVERIFY(QCoro::waitFor(std::move(updating)));
        QQuickItem *screen = _h.showRoute(QStringLiteral("/view"),
                                          QVariantList{_serverId, library("lib-inapp", "Films", "movies")});
        QVERIFY(screen);
        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = PageHarness::findIn(tabPage(QStringLiteral("all")), QStringLiteral("shuffleButton"))) && button->isVisible());
        _h.click(button);
        QTRY_COMPARE_WITH_TIMEOUT(_h.router()->currentPath(), QStringLiteral("/player"), 15000);
        RoutePage *player = _h.router()->currentPage();
        QVERIFY(player);
        QCOMPARE(player->argument().value<PlaybackData>().item.id, QStringLiteral("Random/:0"));
        _h.router()->pop();
        changes.playerType = qint64(0);
        auto restoring = AppConfigCubit::instance()->update(changes);
        QVERIFY(QCoro::waitFor(std::move(restoring)));
    }

    // Leaving the screen while the draw is under way plays nothing.
    void leavingMidDrawPlaysNothing()
    {
        const QString record = _playerDir.filePath(QStringLiteral("left"));
        qputenv("FAKE_MPV_RECORD", record.toUtf8());
        qputenv("FAKE_MPV_RELEASE", QByteArray());
        _h.server().onRegex("GET", QRegularExpression(QStringLiteral("^/emby/Users/[^/]+/Items$")),
                            [](const FakeRequest &request) {
                                FakeResponse answer = FakeResponse::json(QJsonObject{
                                    {"Items", QJsonArray{QJsonObject{{"Id", "m-1"}, {"Name", "A film"}, {"Type", "Movie"}}}},
                                    {"TotalRecordCount", 1}});
                                if (request.queryItem(QStringLiteral("SortBy")) == QLatin1String("Random"))
                                    answer.withHold(QStringLiteral("draw"));
                                return answer;
                            });
        QQuickItem *screen = _h.showRoute(QStringLiteral("/view"),
                                          QVariantList{_serverId, library("lib-left", "Films", "movies")});
        QVERIFY(screen);
        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = PageHarness::findIn(tabPage(QStringLiteral("all")), QStringLiteral("shuffleButton"))) && button->isVisible());
        _h.click(button);
        QTRY_VERIFY2(PageHarness::findIn(screen, QStringLiteral("shuffleLoading"))->isVisible(), "the indicator covers the screen");
        QTRY_COMPARE_WITH_TIMEOUT(_h.server().heldCount(QStringLiteral("draw")), 1, 15000);
        _h.clear();
        _h.router()->pop();
        QCOMPARE(_h.server().release(QStringLiteral("draw")), 1);
        QTest::qWait(300);   // nothing more happens
        QVERIFY2(!QFile::exists(record + QStringLiteral("/args")), "a player started after the screen closed");
        QCOMPARE(_h.router()->currentPath() == QLatin1String("/player"), false);
        _h.server().clearRoutes();
        _h.server().onPrefix("GET", QStringLiteral("/emby/Users/u-carol"),
                             FakeResponse::json(R"({"Name":"carol","Id":"u-carol"})"));
        _library.install(_h.server());
    }

    // A grid scrolled with the wheel stays under the controls above it: the sort button, the filter
    // button and the tab row, clicked where they are drawn, do their own work and no tile opens.
    void scrolledGridLeavesTheControlsAbove_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("name");
        QTest::newRow("all items: poster grid") << 0 << "all";
        QTest::newRow("continue watching: episode grid") << 1 << "resume";
        QTest::newRow("favourites: poster grid") << 2 << "favorite";
    }
    void scrolledGridLeavesTheControlsAbove()
    {
        QFETCH(int, tab);
        QFETCH(QString, name);
        QQuickItem *screen = _h.showRoute(QStringLiteral("/view"),
                                          QVariantList{_serverId, library("lib-scrolled", "Films", "movies")});
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(tabPage(QStringLiteral("all")) && firstTile(tabPage(QStringLiteral("all"))), 15000);
        if (tab > 0)
            QVERIFY(_h.clickAt(tabButton(tab)));
        QQuickItem *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = tabPage(name)) && page->isVisible() && firstTile(page), 15000);
        QQuickItem *grid = gridView(page);
        QVERIFY(_h.wheel(grid, 2));
        QTRY_VERIFY2(grid->property("contentY").toDouble() - grid->property("originY").toDouble() >= 200,
                     "the wheel did not scroll the grid");

        for (const char *control : {"sortButton", "filterButton"}) {
            QQuickItem *button = PageHarness::findIn(page, QLatin1String(control));
            if (!button || !button->isVisible())
                continue;
            QVERIFY(_h.clickAt(button));
            const QString opened = QLatin1String(control) == QLatin1String("sortButton")
                ? QStringLiteral("sortEntry_sortName")
                : QStringLiteral("filterSheetContent");
            QTRY_VERIFY2(_h.findVisible(opened), qPrintable(QLatin1String(control) + " did not open its popup"));
            _h.key(Qt::Key_Escape);
            QTRY_VERIFY(!_h.findVisible(opened));
            QCOMPARE(_h.router()->currentPath(), QStringLiteral("/view"));
        }
        const int other = tab == 0 ? 3 : 0;
        QVERIFY(_h.clickAt(tabButton(other)));
        QTRY_COMPARE(screen->property("currentTab").toInt(), other);
        QCOMPARE(_h.router()->currentPath(), QStringLiteral("/view"));

        // Back on the scrolled tab: its first row lies above the grid's top, clipped, and the
        // pictures end at the bar.
        QVERIFY(_h.clickAt(tabButton(tab)));
        QTRY_VERIFY(page->isVisible());
        if (tab == 0) {
            _h.moveMouseAway();
            QVERIFY(_h.waitForRendering());
            _h.screenshot(QStringLiteral("view-scrolled-dark"));
            _h.setDark(false);
            QVERIFY(_h.waitForRendering());
            _h.screenshot(QStringLiteral("view-scrolled-light"));
        }
    }

    // Both themes: the all-items tab and the resume tab.
    void screenshots()
    {
        QQuickItem *screen = _h.showRoute(QStringLiteral("/view"),
                                          QVariantList{_serverId, library("lib-shots", "Films", "movies")});
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(firstTile(tabPage(QStringLiteral("all"))), 15000);
        _h.moveMouseAway();
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("view-all-dark"));
        _h.setDark(false);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("view-all-light"));
        _h.click(tabButton(1));
        QTRY_VERIFY_WITH_TIMEOUT(firstTile(tabPage(QStringLiteral("resume"))), 15000);
        _h.moveMouseAway();
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("view-resume-light"));
        _h.setDark(true);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("view-resume-dark"));
    }
};

QTEST_MAIN(TestLibraryScreen)
#include "tst_library_screen.moc"
