// The shell driven by the keyboard alone, as a user without a pointer drives it, against the fake
// home server, and read from the accessibility bus out of process (the test desktop):
//   - Tab goes from the pane to the carousel, then through the home page's rows, each row (and the
//     title line of a latest row) one stop, in their order, every stop drawn and in sight; Shift+Tab
//     goes back the same way; a home of thirty libraries keeps that order and keeps the focus in
//     sight after the page has scrolled down and back;
//   - the arrows move along a row and between rows, Return and Space open what the focus is on, the
//     menu key or Shift+F10 a tile's menu;
//   - a keyboard alone opens a film from home: the library row, the library's grid, the film;
//   - the bus tells which tile has the focus;
//   - a pane of 100 servers scrolls to the server row Tab moved to;
//   - screenshots of a focused tile and title line in both themes.
#include "desktop_session.h"
#include "home_fake_server.h"
#include "page_harness.h"

#include "models/remote/item_list.h"
#include "pages/home/home_page_holder.h"
#include "pages/home/home_recommend.h"
#include "pages/home/home_row_model.h"

#include <QQmlContext>
#include <QQmlProperty>
#include <QTest>

using home_test::HomeFakeServer;
using namespace zelvo::desktop;

namespace {

// What a screen reader calls the item (its attached Accessible.name), empty for none.
QString accessibleName(QQuickItem *item)
{
    QQmlContext *context = item ? qmlContext(item) : nullptr;
    if (!context)
        return {};
    QQmlProperty name(item, QStringLiteral("Accessible.name"), context);
    return name.isValid() ? name.read().toString() : QString();
}

QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

}   // namespace

class TestShellKeys : public QObject
{
    Q_OBJECT

    PageHarness _h;
    HomeFakeServer _emby;
    HomeFakeServer _many;       // 30 libraries
    ManualTimerSource _clock;   // the carousel's automatic step, held still

    qint64 addHomeServer(const QString &name, HomeFakeServer &server)
    {
        EmbyServer::Fields fields = _h.serverFields(name, server.jellyfin);
        fields.serverUrl = server.http.baseUrl().toString();
        return _h.addServer(fields);
    }

    // The shell with the home page of `serverId`, its rows `rows` (keys) and the carousel shown.
    bool showHome(qint64 serverId, const QStringList &rows)
    {
        _h.setShellServer(serverId);
        if (!_h.find(QStringLiteral("titleBar")) && !_h.showComponent(QStringLiteral("MyHomePage")))
            return false;
        _h.router()->goBranch(0);
        const bool shown = QTest::qWaitFor(
            [&] {
                HomePageHolder *holder = shownHolder();
                if (!holder || holder->serverIdValue() != QVariant(serverId) || !_h.find(QStringLiteral("homeRecommendPage_0")))
                    return false;
                QStringList keys;
                for (const HomeRow &row : holder->rowModel()->rows())
                    keys << HomeRowListModel::keyOf(row);
                return keys == rows;
            },
            15000);
        if (!shown)
            qWarning() << "the home page of the server" << serverId << "did not show the rows" << rows;
        return shown && _h.waitForRendering();
    }
    HomePageHolder *shownHolder() const
    {
        for (QQuickItem *candidate : _h.findAll(QStringLiteral("homePage"))) {
            if (candidate->isVisible())
                return candidate->findChild<HomePageHolder *>();
        }
        return nullptr;
    }
    QQuickItem *homeList() const
    {
        for (QQuickItem *list : _h.findAll(QStringLiteral("homeList"))) {
            if (list->isVisible())
                return list;
        }
        return nullptr;
    }

    // The pane's entry of this title: the control inside the toolkit's delegate.
    QQuickItem *paneEntry(const QString &title) const
    {
        QList<QQuickItem *> stack{_h.window()->contentItem()};
        while (!stack.isEmpty()) {
            QQuickItem *item = stack.takeLast();
            if (item->isVisible() && item->inherits("QQuickItemDelegate") && item->property("text").toString() == title)
                return item;
            stack.append(item->childItems());
        }
        return nullptr;
    }

    QQuickItem *focused() const { return _h.window()->activeFocusItem(); }

    // A key as a user presses it: the next comes once the window has drawn what this one did.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        _h.key(key, modifiers);
        QVERIFY(_h.waitForRendering());
    }

    // Where the focus is, for a failure message.
    QString describeFocus() const
    {
        QQuickItem *item = focused();
        if (!item)
            return QStringLiteral("nothing has the focus");
        const QRectF r = sceneRect(item);
        return QStringLiteral("the focus is on %1 \"%2\" (%3) at %4,%5 %6x%7")
            .arg(QString::fromLatin1(item->metaObject()->className()), accessibleName(item), item->objectName())
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height());
    }

    // The focus is on a control a user sees: named `name`, drawn as focused (a tile's ring, a title
    // line's frame), wholly inside `view` (the home list, the pane) and the window.
    bool focusShows(const QString &name, QQuickItem *view, QString *why) const
    {
        QQuickItem *item = focused();
        *why = describeFocus();
        if (!item || accessibleName(item) != name) {
            *why += QStringLiteral(", not on \"%1\"").arg(name);
            return false;
        }
        const QRectF at = sceneRect(item);
        const QRectF window(QPointF(0, 0), _h.window()->size());
        if (!window.contains(at) || (view && !sceneRect(view).adjusted(-1, -1, 1, 1).contains(at))) {
            *why += QStringLiteral(": not wholly in sight");
            return false;
        }
        QQuickItem *ring = PageHarness::findIn(item, QStringLiteral("coverFocusRing"));
        const bool drawn = ring ? ring->isVisible() : !item->inherits("QQuickListView");
        if (!drawn)
            *why += QStringLiteral(": its focus is not drawn");
        return drawn;
    }

    // The stops Tab takes on the home page of `_emby` from the carousel on: their names.
    static QStringList embyStops()
    {
        return {QStringLiteral("Pick 0"), QStringLiteral("Episode e1"), QStringLiteral("Movies"),
                QStringLiteral("Movies"), QStringLiteral("Film one"), QStringLiteral("Shows"),
                QStringLiteral("Show one"), QStringLiteral("Live TV"), QStringLiteral("Channel one")};
    }
    static QStringList embyRows()
    {
        return {QStringLiteral("resume"), QStringLiteral("library"), QStringLiteral("latest:lib-movies"),
                QStringLiteral("latest:lib-tv"), QStringLiteral("latest:lib-live")};
    }

    // From the pane's last entry, Tab to the carousel.
    void tabIntoHome()
    {
        QQuickItem *settings = paneEntry(QStringLiteral("Settings"));
        QVERIFY(settings);
        _h.focusScene();
        settings->forceActiveFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab);
        QString why;
        QVERIFY2(focusShows(QStringLiteral("Pick 0"), homeList(), &why), qPrintable(why));
    }

    // From the pane, Tab to the carousel and on through `stops` (their names, the carousel's first),
    // then Shift+Tab back to the carousel: each stop named, drawn and in sight.
    void tabForthAndBack(const QStringList &stops)
    {
        tabIntoHome();
        QString why;
        for (int i = 1; i < stops.size(); ++i) {
            press(Qt::Key_Tab);
            QVERIFY2(focusShows(stops.at(i), homeList(), &why), qPrintable(QStringLiteral("stop %1: ").arg(i) + why));
        }
        for (int i = stops.size() - 2; i >= 0; --i) {
            press(Qt::Key_Tab, Qt::ShiftModifier);
            QVERIFY2(focusShows(stops.at(i), homeList(), &why), qPrintable(QStringLiteral("back to stop %1: ").arg(i) + why));
        }
    }

    // The tile of continue watching or of the library row with the focus: Tab from the carousel.
    void tabTo(const QString &name)
    {
        tabIntoHome();
        for (int i = 0; i < 12 && accessibleName(focused()) != name; ++i)
            press(Qt::Key_Tab);
        QString why;
        QVERIFY2(focusShows(name, homeList(), &why), qPrintable(why));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(inDesktop(), "runs in the test desktop");
        HomeRecommendAutoPlay::setTimerSource(&_clock);
        QVERIFY(_h.setUp(QSize(1200, 800)));
        QVERIFY(_emby.listen());
        QVERIFY(_many.listen());
        _many.serveLibraries(30);
        _h.server().onPrefix("GET", QStringLiteral("/emby/Users/u-carol"),
                             FakeResponse::json(R"({"Name":"carol","Id":"u-carol"})"));
    }

    void init()
    {
        _h.clear();
        _h.removeAllServers();
        _h.setDark(true);
    }

    // Tab from the pane reaches the carousel, then each row in its order (a latest row's title line
    // before its tiles), every stop named, drawn and in sight; Shift+Tab goes back the same way.
    void tabGoesThroughTheRowsInOrder()
    {
        const qint64 id = addHomeServer(QStringLiteral("Den"), _emby);
        QVERIFY(showHome(id, embyRows()));
        tabForthAndBack(embyStops());
    }

    // Thirty latest rows: down to the last one and back to the carousel with Tab and Shift+Tab, in
    // order, however the page scrolled meanwhile (the rows made again above the others when the
    // page comes back up), the focus always in sight.
    void aLongHomeKeepsTheOrder()
    {
        QStringList rows{QStringLiteral("resume"), QStringLiteral("library")};
        QStringList stops{QStringLiteral("Pick 0"), QStringLiteral("Episode e1"), QStringLiteral("Library 0")};
        for (int i = 0; i < 30; ++i) {
            rows << QStringLiteral("latest:lib-%1").arg(i);
            stops << QStringLiteral("Library %1").arg(i) << QStringLiteral("Film of lib-%1").arg(i);
        }
        const qint64 id = addHomeServer(QStringLiteral("Hall"), _many);
        QVERIFY(showHome(id, rows));
        tabForthAndBack(stops);
    }

    // The arrows move along a row (to its end, no further) and between rows, Up from the first row
    // to the carousel; Return or Space opens what has the focus.
    void arrowsMoveAndReturnOpens_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("at");
        QTest::addColumn<int>("open");   // the key that opens
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("id");
        const int right = Qt::Key_Right;
        const int left = Qt::Key_Left;
        const int down = Qt::Key_Down;
        const int up = Qt::Key_Up;
        QTest::newRow("Right along continue watching, Return")
            << QList<int>{right} << "Episode e2" << int(Qt::Key_Return) << "/playbackInfo"
            << "e2";
        QTest::newRow("Right past the end stays, Left back, Space")
            << QList<int>{right, right, right, left} << "Episode e1" << int(Qt::Key_Space) << "/playbackInfo"
            << "e1";
        QTest::newRow("Down to the libraries, Right, Return")
            << QList<int>{down, right} << "Shows" << int(Qt::Key_Return) << "/view"
            << "lib-tv";
        QTest::newRow("Down twice to the latest films, Right, Enter")
            << QList<int>{down, down, right} << "Shared" << int(Qt::Key_Enter) << "/playbackInfo"
            << "e1";
        QTest::newRow("Down and Up keep each row's place")
            << QList<int>{right, down, up} << "Episode e2" << int(Qt::Key_Return) << "/playbackInfo"
            << "e2";
        QTest::newRow("Up to the carousel, Right, Return")
            << QList<int>{up, right} << "Pick 1" << int(Qt::Key_Return) << "/series"
            << "r1";
        QTest::newRow("Down from the carousel to the row")
            << QList<int>{up, down} << "Episode e1" << int(Qt::Key_Return) << "/playbackInfo"
            << "e1";
    }
    void arrowsMoveAndReturnOpens()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, at);
        QFETCH(int, open);
        QFETCH(QString, route);
        QFETCH(QString, id);
        const qint64 server = addHomeServer(QStringLiteral("Den"), _emby);
        QVERIFY(showHome(server, embyRows()));
        tabTo(QStringLiteral("Episode e1"));
        for (const int key : keys)
            press(key);
        QString why;
        QVERIFY2(focusShows(at, homeList(), &why), qPrintable(why));
        press(open);
        QTRY_COMPARE(_h.router()->currentPath(), route);
        QCOMPARE(_h.router()->currentPage()->argument().value<Item>().id, id);
        _h.router()->pop();
        QTRY_COMPARE(_h.router()->currentPath(), QStringLiteral("/"));
    }

    // The menu key or Shift+F10 opens the focused tile's menu, whose entries Up and Down reach;
    // Escape closes it and leaves the focus on the tile.
    void theMenuKeyOpensTheTilesMenu_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("the menu key") << int(Qt::Key_Menu) << Qt::KeyboardModifiers();
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }
    void theMenuKeyOpensTheTilesMenu()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        const qint64 server = addHomeServer(QStringLiteral("Den"), _emby);
        QVERIFY(showHome(server, embyRows()));
        tabTo(QStringLiteral("Episode e1"));
        press(key, modifiers);
        QTRY_VERIFY2(_h.findVisible(QStringLiteral("menuEntry_markPlayed")), "the tile's menu did not open");
        press(Qt::Key_Up);
        QTRY_COMPARE(accessibleName(focused()), QStringLiteral("Mark Played"));
        press(Qt::Key_Escape);
        QTRY_VERIFY(!_h.findVisible(QStringLiteral("menuEntry_markPlayed")));
        QString why;
        QVERIFY2(focusShows(QStringLiteral("Episode e1"), homeList(), &why), qPrintable(why));
    }

    // A keyboard alone opens a film: from the library row to the library's grid (Tab from the
    // screen's controls into it, the arrows, End to its last tile in sight), and the film's page.
    void theKeyboardAloneOpensAFilm()
    {
        const qint64 server = addHomeServer(QStringLiteral("Den"), _emby);
        QVERIFY(showHome(server, embyRows()));
        tabTo(QStringLiteral("Episode e1"));
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        QTRY_COMPARE(_h.router()->currentPath(), QStringLiteral("/view"));
        QQuickItem *grid = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((grid = _h.findVisible(QStringLiteral("itemCoverGrid"))) != nullptr, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(PageHarness::findIn(grid, QStringLiteral("itemCover_0")), 10000);
        // Every stop on the way is a named control; the grid takes the focus at its first tile.
        QString why;
        for (int i = 0; i < 20 && !(focused() && grid->isAncestorOf(focused())); ++i) {
            press(Qt::Key_Tab);
            QVERIFY2(focused() && !accessibleName(focused()).isEmpty(), qPrintable(QStringLiteral("a nameless stop: ") + describeFocus()));
        }
        QVERIFY2(focusShows(QStringLiteral("Pick 0"), grid, &why), qPrintable(why));
        press(Qt::Key_Right);
        press(Qt::Key_Down);
        QQuickItem *tile = focused();
        QVERIFY(tile);
        const int columns = grid->parentItem()->property("columns").toInt();
        QCOMPARE(tile->objectName(), QStringLiteral("itemCover_%1").arg(columns + 1));
        QVERIFY2(focusShows(accessibleName(tile), grid, &why), qPrintable(why));
        press(Qt::Key_End);
        QVERIFY2(focusShows(QStringLiteral("Pick 19"), grid, &why), qPrintable(why));
        press(Qt::Key_Home);
        QVERIFY2(focusShows(QStringLiteral("Pick 0"), grid, &why), qPrintable(why));
        press(Qt::Key_Return);
        QTRY_COMPARE(_h.router()->currentPath(), QStringLiteral("/playbackInfo"));
        QCOMPARE(_h.router()->currentPage()->argument().value<Item>().id, QStringLiteral("r0"));
    }

    // The bus tells which tile has the focus, and names the row it lies in.
    void theBusTellsTheFocusedTile()
    {
        const qint64 server = addHomeServer(QStringLiteral("Den"), _emby);
        QVERIFY(showHome(server, embyRows()));
        tabTo(QStringLiteral("Episode e1"));
        press(Qt::Key_Right);
        QString error;
        // The focused node a screen reader speaks of: the innermost (the row around the tile, a
        // focus scope, counts as focused too).
        const auto isFocused = [](const AccessibleNode &n) {
            return n.states.contains(QStringLiteral("focused")) && n.showing();
        };
        const auto focusedTile = [&isFocused](const AccessibleNode &n) {
            return isFocused(n) && n.findAll(isFocused).size() == 1;
        };
        const std::optional<AccessibleNode> tree = waitForAccessibleTree(
            QCoreApplication::applicationPid(),
            [&](const AccessibleNode &t) {
                const AccessibleNode *node = t.find(focusedTile);
                return node && node->name == QLatin1String("Episode e2");
            },
            30000, &error);
        QVERIFY2(tree, qPrintable(error));
        const AccessibleNode *tile = tree->find(focusedTile);
        QVERIFY2(tile && tile->name == QLatin1String("Episode e2") && tile->role == QLatin1String("push button"),
                 qPrintable(tile ? tile->dump() : tree->dump()));
        QVERIFY2(tree->find([](const AccessibleNode &n) {
            return n.role == QLatin1String("list") && n.name == QLatin1String("Continue Watching") && n.showing();
        }),
                 qPrintable(tree->dump()));
    }

    // A pane of 100 servers: Tab down its rows, each row it reaches is scrolled into the pane.
    void thePaneScrollsToTheFocusedServer()
    {
        QList<qint64> ids;
        for (int i = 0; i < 100; ++i)
            ids << _h.addServer(QStringLiteral("Server %1").arg(i, 3, 10, QLatin1Char('0')));
        QVERIFY(_h.showComponent(QStringLiteral("MyHomePage")));
        QQuickItem *pane = nullptr;
        QTRY_VERIFY((pane = _h.findVisible(QStringLiteral("paneScrollPart"))) != nullptr);
        QTRY_VERIFY(_h.find(QStringLiteral("serverRow_%1").arg(ids.last())));
        QVERIFY(_h.waitForRendering());
        QQuickItem *federated = paneEntry(QStringLiteral("Federated Vision"));
        QVERIFY(federated);
        _h.focusScene();
        federated->forceActiveFocus(Qt::TabFocusReason);
        QString why;
        for (int i = 0; i < ids.size(); ++i) {
            press(Qt::Key_Tab);
            QVERIFY2(focusShows(QStringLiteral("Server %1").arg(i, 3, 10, QLatin1Char('0')), pane, &why),
                     qPrintable(QStringLiteral("row %1: ").arg(i) + why));
        }
        press(Qt::Key_Tab);
        QVERIFY2(focusShows(QStringLiteral("Add Server"), nullptr, &why), qPrintable(why));
        for (int i = ids.size() - 1; i >= 90; --i) {
            press(Qt::Key_Tab, Qt::ShiftModifier);
            QVERIFY2(focusShows(QStringLiteral("Server %1").arg(i, 3, 10, QLatin1Char('0')), pane, &why),
                     qPrintable(QStringLiteral("back to row %1: ").arg(i) + why));
        }
    }

    // A focused tile and a focused title line, in both themes.
    void screenshots()
    {
        const qint64 server = addHomeServer(QStringLiteral("Den"), _emby);
        QVERIFY(showHome(server, embyRows()));
        tabTo(QStringLiteral("Episode e1"));
        press(Qt::Key_Right);
        _h.moveMouseAway();
        for (const bool dark : {true, false}) {
            _h.setDark(dark);
            QVERIFY(_h.waitForRendering());
            QVERIFY(!_h.screenshot(QStringLiteral("focused-tile-%1").arg(dark ? "dark" : "light")).isEmpty());
        }
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        QString why;
        QVERIFY2(focusShows(QStringLiteral("Movies"), homeList(), &why), qPrintable(why));
        for (const bool dark : {true, false}) {
            _h.setDark(dark);
            QVERIFY(_h.waitForRendering());
            QVERIFY(!_h.screenshot(QStringLiteral("focused-title-%1").arg(dark ? "dark" : "light")).isEmpty());
        }
    }
};

QTEST_MAIN(TestShellKeys)
#include "tst_shell_keys.moc"
