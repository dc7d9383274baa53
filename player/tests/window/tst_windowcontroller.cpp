// The window controller on two offscreen screens of known size: "main" 1920x1080 at (0, 0) and
// "side" 1280x1024 at (1920, 0), device pixel ratio 1 (native pixels equal Qt's).

#include "windowcontroller.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

QScreen *screenNamed(const QString &name)
{
    for (QScreen *s : QGuiApplication::screens()) {
        if (s->name() == name)
            return s;
    }
    return nullptr;
}

std::unique_ptr<QWindow> shownWindow(const QRect &geometry)
{
    auto w = std::make_unique<QWindow>();
    w->setGeometry(geometry);
    w->show();
    return w;
}

}   // namespace

class TestWindowController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QVERIFY(screenNamed("main") && screenNamed("side"));
    }

    void geometryIsKeptInsideTheNearestWorkArea_data()
    {
        QTest::addColumn<QRect>("requested");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("inside the main screen") << QRect(100, 100, 800, 600) << QRect(100, 100, 800, 600);
        QTest::newRow("larger than the work area: the whole work area") << QRect(50, 50, 4000, 3000)
                                                                        << QRect(0, 0, 1920, 1080);
        QTest::newRow("half off the right edge of main: moved left") << QRect(1400, 100, 800, 600)
                                                                     << QRect(1120, 100, 800, 600);
        QTest::newRow("mostly on side, off its bottom: moved up") << QRect(2000, 900, 800, 600)
                                                                  << QRect(2000, 424, 800, 600);
        QTest::newRow("above and left of every screen: nearest corner") << QRect(-5000, -5000, 640, 480)
                                                                        << QRect(0, 0, 640, 480);
        QTest::newRow("taller than side: its height, at its top") << QRect(2500, 300, 600, 2000)
                                                                  << QRect(2500, 0, 600, 1024);
    }

    void geometryIsKeptInsideTheNearestWorkArea()
    {
        QFETCH(QRect, requested);
        QFETCH(QRect, expected);
        auto w = shownWindow(QRect(10, 10, 300, 200));
        WindowController c;
        c.setWindow(w.get());
        c.setWindowGeometry(requested.x(), requested.y(), requested.width(), requested.height());
        QCOMPARE(w->geometry(), expected);
        QCOMPARE(WindowController::nativeWindowRect(w.get()), expected);
        // A placed windowed window is what leaving pseudo full screen returns to.
        QCOMPARE(c.getNormalGeometry(), expected);
    }

    // A window with a minimum size (the player's window has the main window's) is placed at least
    // that large; the work area still bounds it.
    void geometryIsNeverBelowTheWindowsMinimum_data()
    {
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("requested");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("height 0") << QSize(640, 480) << QRect(100, 100, 1280, 0) << QRect(100, 100, 1280, 480);
        QTest::newRow("1 x 1") << QSize(640, 480) << QRect(0, 0, 1, 1) << QRect(0, 0, 640, 480);
        QTest::newRow("negative size") << QSize(640, 480) << QRect(10, 20, -5, -5) << QRect(10, 20, 640, 480);
        QTest::newRow("raised near the bottom edge: moved up") << QSize(640, 480) << QRect(100, 900, 800, 10)
                                                               << QRect(100, 600, 800, 480);
        QTest::newRow("minimum larger than the work area: the work area") << QSize(1400, 1100)
                                                                          << QRect(2000, 0, 10, 10)
                                                                          << QRect(1920, 0, 1280, 1024);
    }

    void geometryIsNeverBelowTheWindowsMinimum()
    {
        QFETCH(QSize, minimum);
        QFETCH(QRect, requested);
        QFETCH(QRect, expected);
        auto w = shownWindow(QRect(10, 10, 300, 200));
        w->setMinimumSize(minimum);
        WindowController c;
        c.setWindow(w.get());
        c.setWindowGeometry(requested.x(), requested.y(), requested.width(), requested.height());
        QCOMPARE(WindowController::nativeWindowRect(w.get()), expected);
    }

    void geometryWithoutWindowWarnsAndDoesNothing()
    {
        WindowController c;
        QTest::ignoreMessage(QtWarningMsg, "setWindowGeometry: window is null");
        c.setWindowGeometry(0, 0, 100, 100);
        QVERIFY(!WindowController::nativeWindowRect(nullptr).isValid());
    }

    void pseudoFullscreenCoversTheScreenAndRestores_data()
    {
        QTest::addColumn<int>("overscan");
        QTest::addColumn<int>("expectedWidth");
        QTest::newRow("default one extra pixel") << 1 << 1921;
        QTest::newRow("no overscan: exactly the screen") << 0 << 1920;
        QTest::newRow("negative counts as none") << -3 << 1920;
        QTest::newRow("wider overscan") << 8 << 1928;
    }

    void pseudoFullscreenCoversTheScreenAndRestores()
    {
        QFETCH(int, overscan);
        QFETCH(int, expectedWidth);
        const QRect before(100, 120, 800, 600);
        auto w = shownWindow(before);
        WindowController c;
        c.setWindow(w.get());
        QSignalSpy changed(&c, &WindowController::pseudoFullscreenChanged);

        c.enterPseudoFullscreen(overscan);
        QVERIFY(c.isPseudoFullscreen());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(c.getOverscan(), std::max(overscan, 0));
        QCOMPARE(w->geometry(), QRect(0, 0, expectedWidth, 1080));
        // The visible part is cut back to exactly the screen, whatever the overscan.
        QCOMPARE(w->mask(), QRegion(0, 0, 1920, 1080));
        QVERIFY(w->flags().testFlag(Qt::FramelessWindowHint));
        // Moves inside the mode do not replace the geometry to return to.
        QCOMPARE(c.getNormalGeometry(), before);

        c.exitPseudoFullscreen();
        QVERIFY(!c.isPseudoFullscreen());
        QCOMPARE(changed.count(), 2);
        QCOMPARE(w->geometry(), before);
        QVERIFY(w->mask().isEmpty());
        QVERIFY(!w->flags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(w->visibility(), QWindow::Windowed);
    }

    void maximizedWindowIsMaximizedAgainAfterLeaving()
    {
        const QRect before(200, 200, 640, 480);
        auto w = shownWindow(before);
        WindowController c;
        c.setWindow(w.get());
        w->showMaximized();
        QTRY_COMPARE(w->visibility(), QWindow::Maximized);
        // The maximized geometry is not a normal geometry.
        QCOMPARE(c.getNormalGeometry(), before);

        c.togglePseudoFullscreen();
        QVERIFY(c.isPseudoFullscreen());
        QCOMPARE(w->geometry(), QRect(0, 0, 1921, 1080));
        c.togglePseudoFullscreen();
        QVERIFY(!c.isPseudoFullscreen());
        QTRY_COMPARE(w->visibility(), QWindow::Maximized);
        QVERIFY(w->mask().isEmpty());
    }

    void repeatedRequestsChangeNothing()
    {
        auto w = shownWindow(QRect(100, 100, 400, 300));
        WindowController c;
        c.setWindow(w.get());
        QSignalSpy changed(&c, &WindowController::pseudoFullscreenChanged);
        c.exitPseudoFullscreen();
        QCOMPARE(changed.count(), 0);
        c.enterPseudoFullscreen();
        c.enterPseudoFullscreen(0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(c.getOverscan(), 1);
        QCOMPARE(w->width(), 1921);

        WindowController none;
        QSignalSpy noneChanged(&none, &WindowController::pseudoFullscreenChanged);
        none.enterPseudoFullscreen();
        none.togglePseudoFullscreen();
        QCOMPARE(noneChanged.count(), 0);
        QVERIFY(!none.isPseudoFullscreen());
    }

    void movingToAnotherScreenReappliesTheMode()
    {
        auto w = shownWindow(QRect(100, 100, 400, 300));
        WindowController c;
        c.setWindow(w.get());
        c.enterPseudoFullscreen(2);
        QCOMPARE(w->geometry(), QRect(0, 0, 1922, 1080));
        w->setScreen(screenNamed("side"));
        QCOMPARE(w->geometry(), QRect(1920, 0, 1282, 1024));
        QCOMPARE(w->mask(), QRegion(0, 0, 1280, 1024));
        c.exitPseudoFullscreen();
        QCOMPARE(w->geometry(), QRect(100, 100, 400, 300));
    }

    void topmostFollowsRequestsAndSignalsOnlyChanges()
    {
        auto w = shownWindow(QRect(100, 100, 400, 300));
        WindowController c;
        QSignalSpy windowChanged(&c, &WindowController::windowChanged);
        c.setWindow(w.get());
        c.setWindow(w.get());
        QCOMPARE(windowChanged.count(), 1);

        QSignalSpy spy(&c, &WindowController::topmostChanged);
        c.setTopmost(true);
        QVERIFY(c.getTopmostState());
        QVERIFY(w->flags().testFlag(Qt::WindowStaysOnTopHint));
        c.setTopmost(true);
        QCOMPARE(spy.count(), 1);
        c.toggleTopmost();
        QVERIFY(!c.getTopmostState());
        QVERIFY(!w->flags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(spy.count(), 2);
        QVERIFY(c.setProperty("topmost", true));
        QVERIFY(w->flags().testFlag(Qt::WindowStaysOnTopHint));
    }

    void topmostWithoutWindowStillFollowsTheRequest()
    {
        WindowController c;
        QSignalSpy spy(&c, &WindowController::topmostChanged);
        QTest::ignoreMessage(QtWarningMsg, "WindowController: No window set");
        c.setTopmost(true);
        QCOMPARE(spy.count(), 1);
        QVERIFY(c.getTopmostState());
    }

    void forgottenWindowIsNoLongerFollowed()
    {
        auto w = shownWindow(QRect(100, 100, 400, 300));
        WindowController c;
        c.setWindow(w.get());
        c.setWindow(nullptr);
        w->setGeometry(300, 300, 500, 400);
        QCOMPARE(c.getNormalGeometry(), QRect(100, 100, 400, 300));
        QTest::ignoreMessage(QtWarningMsg, "applyPseudoFullscreen: window is null");
        QVERIFY(!c.applyPseudoFullscreen());
    }
};

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" SCREENS_JSON);
    QGuiApplication app(argc, argv);
    TestWindowController t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_windowcontroller.moc"
