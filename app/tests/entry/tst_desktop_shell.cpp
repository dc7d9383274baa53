// The main window of the real `Zelvo Kivra` on a desktop as users have one (openbox, the trayer
// tray host, the accessibility bus; once without and once with the picom compositing manager),
// acted on through the X server and read as a user and a screen reader do. One start:
//   - the frameless window moves when its title bar is dragged (where it was drawn is drawn again
//     at the new place) and stays when it is only clicked, a double click on the title bar
//     maximises it and another restores it, a drag on its edges or corner resizes it; such drags
//     go all the way also when the program sees them only after the pointer went on (held meanwhile);
//   - a right click on its tray icon opens the menu with "Show Window" and "Exit";
//   - (plain desktop) password fields are named by their labels on the bus and their text is
//     never there: a typed password in Add Server, the stored one in Update Password; the button
//     of the Set Icon dialog's menu is named by what it does;
//   - with Close to Tray switched on in the settings, closing (the caption button, Alt+F4) hides
//     the window and a click on the icon brings it back; "Exit" in the tray menu ends the program
//     while the window is hidden.
#include "desktop_host.h"
#include "fakehttpserver.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>

#include <csignal>
#include <utility>

using namespace zelvo::desktop;
using namespace desktop_host;

namespace {

constexpr char kPassword[] = "pw-carol";

// The point of the title bar that a user drags: on the title, right of the back button.
QPoint titlePoint(const QRect &window)
{
    return window.topLeft() + QPoint(110, 25);
}

// Process `pid` held (stopped) until `resume()` or the end of the scope: what the X server sends it
// meanwhile waits in its queue, as for a program that a busy machine leaves no time.
class Held
{
public:
    explicit Held(qint64 pid)
        : _pid(pid)
    {
        _held = _pid > 0 && ::kill(pid_t(_pid), SIGSTOP) == 0;
    }
    ~Held() { resume(); }
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;
    bool held() const { return _held; }
    void resume()
    {
        if (std::exchange(_held, false))
            ::kill(pid_t(_pid), SIGCONT);
    }

private:
    qint64 _pid;
    bool _held = false;
};

// A node whose name, description or text holds `secret`, if any.
const AccessibleNode *holding(const AccessibleNode &tree, const QString &secret)
{
    return tree.find([&secret](const AccessibleNode &n) {
        return n.name.contains(secret) || n.description.contains(secret) || n.text.value_or(QString()).contains(secret);
    });
}

}   // namespace

class TestDesktopShell : public QObject
{
    Q_OBJECT

    FakeHttpServer _server;
    // Menus popping up, as a screen reader hears of them; listening from before the start.
    AccessibleEvents _popups;
    Host _host;
    quint64 _window = 0;

    QRect geometry() const { return windowGeometry(_window).value_or(QRect()); }

    std::optional<AccessibleNode> openTrayMenu(QString *error) { return desktop_host::openTrayMenu(_host, _popups, error); }

    // Clicks a pane entry of the shell by its name on the bus.
    bool pressPaneEntry(const QString &name, QString *error)
    {
        const std::optional<AccessibleNode> tree = _host.tree(
            [name](const AccessibleNode &t) { return findShown(t, QString(), name) != nullptr; }, error);
        return tree && clickNode(findShown(*tree, QString(), name));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(inDesktop() && trayHost(), "runs in the test desktop with a tray host");
        QVERIFY(listenAsPeer(_server));
        _server.on("GET", QStringLiteral("/emby/System/Info/Public"),
                   FakeResponse::json(R"({"ServerName":"Embyland","Version":"4.8.10.0","Id":"srv"})"));
        _server.on("POST", QStringLiteral("/emby/Users/AuthenticateByName"), [](const FakeRequest &r) {
            if (r.jsonObject().value(QStringLiteral("Pw")).toString() != QLatin1String(kPassword))
                return FakeResponse::text("Invalid username or password entered.", 401);
            return FakeResponse::json(R"({"User":{"Name":"carol","Id":"u-carol"},"AccessToken":"tok-1"})");
        });
        _server.onPrefix("GET", QStringLiteral("/emby/Users/u-carol"), FakeResponse::json(R"({"Name":"carol","Id":"u-carol"})"));

        QString error;
        QVERIFY2(_popups.start({QStringLiteral("object:state-changed:showing")}, {QStringLiteral("popup menu")}, &error),
                 qPrintable(error));
        QVERIFY(_host.start(environment(_server)));
        const std::optional<TopLevel> window = _host.mainWindow();
        QVERIFY2(window, _host.tail().constData());
        _window = window->id;
        QVERIFY2(_host.tree(holds(QStringLiteral("text"), QStringLiteral("Search")), &error, 60000), qPrintable(error));
        // The icon comes once libmpv has loaded.
        QVERIFY2(QTest::qWaitFor([this] { return _host.trayIcon().has_value(); }, 60000),
                 "no tray icon of the program in the tray host");
    }

    void theTitleBarMovesTheWindow()
    {
        const QRect before = geometry();
        QVERIFY(!before.isEmpty());
        const QImage drawn = grabScreen().copy(before);
        const QPoint grip = titlePoint(before);
        QVERIFY(drag(grip, grip + QPoint(150, 90), kDragSteps));
        QTRY_VERIFY2_WITH_TIMEOUT(near(geometry().topLeft(), before.topLeft() + QPoint(150, 90)),
                                  qPrintable(QStringLiteral("the window stayed at %1,%2 after a drag of its title bar")
                                                 .arg(geometry().x())
                                                 .arg(geometry().y())),
                                  10000);
        QCOMPARE(geometry().size(), before.size());
        // What was drawn is drawn at the new place (the pointer over the title aside).
        QImage moved;
        const bool drawnThere =
            QTest::qWaitFor([&] { return likeness(drawn, moved = grabScreen().copy(geometry())) > 0.9; }, 10000);
        if (!drawnThere)
            saveScreenshot(grabScreen(), QStringLiteral("not-moved-") + desktopKind());
        QVERIFY2(drawnThere, "not drawn at the new place (the screen: not-moved-<desktop>.png)");
        saveScreenshot(moved, QStringLiteral("moved-") + desktopKind());
    }

    void aDoubleClickOnTheTitleBarMaximisesAndRestores()
    {
        const QRect normal = geometry();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // A click alone leaves the window where it is, also when the pointer moves on.
        QVERIFY(click(titlePoint(normal)));
        QVERIFY(movePointer(titlePoint(normal) + QPoint(200, 150)));
        pause(500);
        QCOMPARE(geometry(), normal);

        QVERIFY(doubleClick(titlePoint(normal)));
        // The work area: the whole width, the height less the tray host's panel.
        QTRY_VERIFY2_WITH_TIMEOUT(geometry().width() == screen.width() && geometry().height() >= screen.height() - 64,
                                  qPrintable(QStringLiteral("not maximised: %1x%2").arg(geometry().width()).arg(geometry().height())),
                                  10000);
        QVERIFY(doubleClick(titlePoint(geometry())));
        QTRY_COMPARE_WITH_TIMEOUT(geometry(), normal, 10000);
    }

    // A drag inside the band along the edges resizes the window from the edge (or corner) taken;
    // the opposite edges stay.
    void theEdgesResizeTheWindow_data()
    {
        QTest::addColumn<QPointF>("where");     // on the window, 0 to 1 across and down
        QTest::addColumn<QPoint>("inset");      // from that point into the band
        QTest::addColumn<QPoint>("by");         // the drag
        QTest::addColumn<QMargins>("change");   // how far each edge goes out (left, top, right, bottom)
        QTest::newRow("bottom-right corner") << QPointF(1, 1) << QPoint(-2, -2) << QPoint(-200, -120)
                                             << QMargins(0, 0, -200, -120);
        QTest::newRow("left edge") << QPointF(0, 0.5) << QPoint(1, 0) << QPoint(100, 0) << QMargins(-100, 0, 0, 0);
        QTest::newRow("bottom edge") << QPointF(0.5, 1) << QPoint(0, -2) << QPoint(0, -80) << QMargins(0, 0, 0, -80);
    }
    void theEdgesResizeTheWindow()
    {
        QFETCH(QPointF, where);
        QFETCH(QPoint, inset);
        QFETCH(QPoint, by);
        QFETCH(QMargins, change);
        const QRect before = geometry();
        const QPoint grip = before.topLeft()
            + QPoint(qRound(where.x() * before.width()) - (where.x() == 1 ? 1 : 0),
                     qRound(where.y() * before.height()) - (where.y() == 1 ? 1 : 0))
            + inset;
        QVERIFY(drag(grip, grip + by, kDragSteps));
        const QRect expected = before.marginsAdded(change);
        QTRY_VERIFY2_WITH_TIMEOUT(near(geometry().topLeft(), expected.topLeft()) && near(geometry().bottomRight(), expected.bottomRight()),
                                  qPrintable(QStringLiteral("the window is at %1,%2 %3x%4 after the drag, not at %5,%6 %7x%8")
                                                 .arg(geometry().x())
                                                 .arg(geometry().y())
                                                 .arg(geometry().width())
                                                 .arg(geometry().height())
                                                 .arg(expected.x())
                                                 .arg(expected.y())
                                                 .arg(expected.width())
                                                 .arg(expected.height())),
                                  10000);
    }

    // A drag of an edge or of the title bar that the program sees only after the pointer went on,
    // as on a busy machine: the press, the moves (and the release, when the drag ended first) wait
    // in its queue while it is held, and Qt hands on only the last move. The window takes the whole
    // drag all the same, and no window manager's resize or move is left holding the pointer once
    // the button is up (it would follow the pointer wherever it went next, until the next click).
    void aDragSeenLateGoesAllTheWay_data()
    {
        QTest::addColumn<QPointF>("where");
        QTest::addColumn<QPoint>("inset");
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<QMargins>("change");   // how far each edge goes out (a move: the opposite ones alike)
        QTest::addColumn<bool>("letGoFirst");   // the button up before the program looks
        QTest::newRow("bottom edge, ended before the program looks")
            << QPointF(0.5, 1) << QPoint(0, -2) << QPoint(0, -80) << QMargins(0, 0, 0, -80) << true;
        QTest::newRow("left edge, held while the program looks")
            << QPointF(0, 0.5) << QPoint(1, 0) << QPoint(90, 0) << QMargins(-90, 0, 0, 0) << false;
        QTest::newRow("bottom-right corner, ended before the program looks")
            << QPointF(1, 1) << QPoint(-2, -2) << QPoint(70, 50) << QMargins(0, 0, 70, 50) << true;
        QTest::newRow("title bar, held while the program looks")
            << QPointF(0, 0) << QPoint(110, 25) << QPoint(100, 60) << QMargins(-100, -60, 100, 60) << false;
        QTest::newRow("title bar, ended before the program looks")
            << QPointF(0, 0) << QPoint(110, 25) << QPoint(-100, -60) << QMargins(100, 60, -100, -60) << true;
    }
    void aDragSeenLateGoesAllTheWay()
    {
        QFETCH(QPointF, where);
        QFETCH(QPoint, inset);
        QFETCH(QPoint, by);
        QFETCH(QMargins, change);
        QFETCH(bool, letGoFirst);
        const QRect before = geometry();
        const QPoint grip = before.topLeft()
            + QPoint(qRound(where.x() * before.width()) - (where.x() == 1 ? 1 : 0),
                     qRound(where.y() * before.height()) - (where.y() == 1 ? 1 : 0))
            + inset;
        const QRect expected = before.marginsAdded(change);
        const auto there = [&] {
            const QRect now = geometry();
            return near(now.topLeft(), expected.topLeft()) && near(now.bottomRight(), expected.bottomRight());
        };
        const auto placed = [&] {
            const QRect now = geometry();
            return QStringLiteral("the window is at %1,%2 %3x%4, not at %5,%6 %7x%8")
                .arg(now.x())
                .arg(now.y())
                .arg(now.width())
                .arg(now.height())
                .arg(expected.x())
                .arg(expected.y())
                .arg(expected.width())
                .arg(expected.height());
        };
        {
            Held held(_host.pid());
            QVERIFY2(held.held(), "the program could not be held");
            QVERIFY(movePointer(grip) && xdotool({"mousedown", "1"}));
            for (int i = 1; i <= 10; ++i)
                QVERIFY(movePointer(grip + by * i / 10));
            if (letGoFirst)
                QVERIFY(xdotool({"mouseup", "1"}));
        }
        QVERIFY2(QTest::qWaitFor(there, 10000), qPrintable(placed() + QStringLiteral(" after the drag")));
        if (!letGoFirst)
            QVERIFY(xdotool({"mouseup", "1"}));
        QVERIFY2(QTest::qWaitFor([] { return !pointerHeld(); }, 10000),
                 "the pointer is still held after the drag ended: the window manager's move or resize goes on");
        QVERIFY2(there(), qPrintable(placed() + QStringLiteral(" once the button is up")));
    }

    void theTrayMenuHoldsItsEntries()
    {
        QString error;
        const std::optional<AccessibleNode> menu = openTrayMenu(&error);
        QVERIFY2(menu, qPrintable(error));
        QStringList entries;
        for (const AccessibleNode &child : menu->children)
            entries << child.role + QLatin1Char(' ') + child.name;
        QCOMPARE(entries, (QStringList{"menu item Show Window", "separator ", "menu item Exit"}));
        // Drawn: the entries' area holds the labels' pixels, not one flat colour.
        const AccessibleNode *show = menu->findByName(QStringLiteral("Show Window"));
        const AccessibleNode *exit = menu->findByName(QStringLiteral("Exit"));
        QVERIFY(show->extents.top() < exit->extents.top());
        const QImage grab = grabScreen();
        const QImage entry = grab.copy(show->extents);
        QSet<QRgb> colours;
        for (int y = 0; y < entry.height(); ++y)
            for (int x = 0; x < entry.width(); ++x)
                colours.insert(entry.pixel(x, y));
        QVERIFY2(colours.size() > 2, "the menu's entry is not drawn");
        saveScreenshot(grab.copy(show->extents.united(exit->extents).adjusted(-40, -40, 40, 40)),
                       QStringLiteral("tray-menu-") + desktopKind());
        QVERIFY(key(QStringLiteral("Escape")));
        QVERIFY2(QTest::qWaitFor([this] { return _host.windows().size() == 1; }, 10000),
                 qPrintable(QStringLiteral("the menu stays: %1 windows").arg(describe(_host.windows()))));
    }

    void passwordsStayOffTheBus()
    {
        if (composited())
            QSKIP("read from the bus in the plain desktop only");
        QString error;
        QVERIFY2(pressPaneEntry(QStringLiteral("Add Server"), &error), qPrintable(error));
        QVERIFY2(_host.tree(holds(QStringLiteral("dialog"), QStringLiteral("Add Server")), &error), qPrintable(error));
        // The address field has the focus; Enter goes from field to field.
        QVERIFY(xdotool({"type", "--delay", "20", _server.baseUrl().toString()}));
        for (const char *k : {"Return", "Return", "Return"})
            QVERIFY(key(QString::fromLatin1(k)));
        QVERIFY(xdotool({"type", "--delay", "20", "carol"}));
        QVERIFY(key(QStringLiteral("Return")));
        QVERIFY(xdotool({"type", "--delay", "20", kPassword}));

        std::optional<AccessibleNode> tree = _host.tree(
            [](const AccessibleNode &t) {
                const AccessibleNode *field = findShown(t, QStringLiteral("password text"), QStringLiteral("Password"));
                return field && field->text.value_or(QString()).size() == int(sizeof kPassword - 1);
            },
            &error);
        QVERIFY2(tree, qPrintable(error));
        const AccessibleNode *typed = holding(*tree, QString::fromLatin1(kPassword));
        QVERIFY2(!typed, qPrintable(QStringLiteral("the typed password is on the bus:\n") + (typed ? typed->dump() : QString())));

        // Logged in: the server is listed.
        QVERIFY(key(QStringLiteral("Return")));
        tree = _host.tree(holds(QStringLiteral("list item"), QStringLiteral("Embyland")), &error, 20000);
        QVERIFY2(tree, qPrintable(error));

        // Its stored password fills Update Password's old password field, and stays off the bus.
        QVERIFY(clickNode(findShown(*tree, QStringLiteral("list item"), QStringLiteral("Embyland")), 3));
        tree = _host.tree(holds(QString(), QStringLiteral("Update Password")), &error);
        QVERIFY2(tree, qPrintable(error));
        QVERIFY(clickNode(findShown(*tree, QString(), QStringLiteral("Update Password"))));
        tree = _host.tree(holds(QStringLiteral("password text"), QStringLiteral("Old Password")), &error);
        QVERIFY2(tree, qPrintable(error));
        QCOMPARE(findShown(*tree, QStringLiteral("password text"), QStringLiteral("Old Password"))->text.value_or(QString()).size(),
                 int(sizeof kPassword - 1));
        QVERIFY(findShown(*tree, QStringLiteral("password text"), QStringLiteral("New Password")));
        const AccessibleNode *stored = holding(*tree, QString::fromLatin1(kPassword));
        QVERIFY2(!stored, qPrintable(QStringLiteral("the stored password is on the bus:\n") + (stored ? stored->dump() : QString())));
        QVERIFY(clickNode(findShown(*tree, QStringLiteral("push button"), QStringLiteral("Cancel"))));
        QVERIFY2(_host.tree(std::not_fn(holds(QStringLiteral("password text"), QStringLiteral("Old Password"))), &error),
                 qPrintable(error));

        // Set Icon: the button at the end of the title opens the menu of adding an icon and
        // restoring the default one, and says so.
        tree = _host.tree(holds(QStringLiteral("list item"), QStringLiteral("Embyland")), &error);
        QVERIFY2(tree, qPrintable(error));
        QVERIFY(clickNode(findShown(*tree, QStringLiteral("list item"), QStringLiteral("Embyland")), 3));
        tree = _host.tree(holds(QString(), QStringLiteral("Set Icon")), &error);
        QVERIFY2(tree, qPrintable(error));
        QVERIFY(clickNode(findShown(*tree, QString(), QStringLiteral("Set Icon"))));
        tree = _host.tree(holds(QStringLiteral("dialog"), QStringLiteral("Set Icon")), &error);
        QVERIFY2(tree, qPrintable(error));
        QVERIFY2(findShown(*tree, QStringLiteral("push button"), QStringLiteral("More options")), qPrintable(tree->dump()));
        QVERIFY2(!findShown(*tree, QStringLiteral("push button"), QStringLiteral("Set Icon")), qPrintable(tree->dump()));
        QVERIFY(key(QStringLiteral("Escape")));
        QVERIFY2(_host.tree(std::not_fn(holds(QStringLiteral("dialog"), QStringLiteral("Set Icon"))), &error), qPrintable(error));
    }

    void closeToTrayHidesTheWindowUntilTheIconIsClicked()
    {
        QString error;
        QVERIFY2(pressPaneEntry(QStringLiteral("Settings"), &error), qPrintable(error));
        // The caption's close button hides the window; the tray icon brings it back.
        QVERIFY2(closeToTrayAndBack(_host, &error), qPrintable(error));

        // Hidden again for what follows.
        QVERIFY(key(QStringLiteral("alt+F4")));
        QVERIFY2(QTest::qWaitFor([this] { return _host.windows().isEmpty(); }, 10000),
                 "the window is still shown after Alt+F4 with close to the tray");
    }

    // From the tray, with the window hidden there: the one way out.
    void exitInTheTrayMenuEndsTheProgram()
    {
        QString error;
        const std::optional<AccessibleNode> tree = openTrayMenu(&error);
        QVERIFY2(tree, qPrintable(error));
        QVERIFY(clickNode(tree->findByName(QStringLiteral("Exit"))));
        QVERIFY2(_host.endsWithin(20000), _host.tail().constData());
    }
};

QTEST_MAIN(TestDesktopShell)
#include "tst_desktop_shell.moc"
