// The test desktop answers as a user's desktop does: a tray is there, a program's controls are
// read from the accessibility bus by another process, the window manager moves a framed window
// dragged by its title bar, its own gestures (its modifier with a drag, its keyboard move) move and
// resize a window, the compositing goes off and on the desktop's own way, and a screen grab shows
// what is drawn. Run on each window manager of the test desktops.
#include "desktop_session.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRasterWindow>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTest>

using namespace zelvo::desktop;

namespace {

class Filled : public QRasterWindow
{
public:
    explicit Filled(QColor color)
        : _color(color) {}

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), _color); }

private:
    QColor _color;
};

}   // namespace

class TestDesktopSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(inDesktop(), "runs only in the test desktop (ZELVO_DESKTOP)");
    }

    void aTrayIsThere()
    {
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    }

    void controlsAreReadFromTheBusByName()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import QtQuick.Controls
            Window {
                title: "Bus check"; width: 300; height: 200; visible: true
                Button { text: "Press me"; Accessible.name: "Press me" }
            })",
                          QUrl());
        std::unique_ptr<QObject> window(component.create());
        QVERIFY2(window, qPrintable(component.errorString()));
        QString error;
        const auto tree = waitForAccessibleTree(
            QCoreApplication::applicationPid(),
            [](const AccessibleNode &t) { return t.findByName(QStringLiteral("Press me")) != nullptr; }, 30000, &error);
        QVERIFY2(tree, qPrintable(error));
        const AccessibleNode *button = tree->findByName(QStringLiteral("Press me"));
        QVERIFY2(button, qPrintable(tree->dump()));
        QCOMPARE(button->role, QStringLiteral("push button"));
        QVERIFY(button->extents.width() > 0);
    }

    void theWindowManagerMovesAFramedWindowByItsTitleBar()
    {
        if (windowManager().name != QLatin1String("openbox"))
            QSKIP("the title bar's place is openbox's");
        Filled window(Qt::darkCyan);
        window.setTitle(QStringLiteral("Framed"));
        window.resize(320, 200);
        window.show();
        const auto shown = waitForWindow(QCoreApplication::applicationPid(), QStringLiteral("Framed"));
        QVERIFY(shown);
        const QRect before = shown->geometry;
        // openbox draws its title bar right above the client area.
        const QPoint grip(before.center().x(), before.top() - 8);
        QVERIFY(drag(grip, grip + QPoint(150, 90)));
        QTRY_COMPARE_WITH_TIMEOUT(windowGeometry(shown->id).value_or(QRect()).topLeft(), before.topLeft() + QPoint(150, 90),
                                  10000);
    }

    // The window manager's own gestures on a window without a frame (as the players' windows are):
    // its modifier with a drag moves it, with its resize button resizes it from the nearest corner,
    // its keyboard move moves the active window.
    void theWindowManagersOwnGestures()
    {
        Filled window(Qt::darkMagenta);
        window.setTitle(QStringLiteral("Gestures"));
        window.setFlag(Qt::FramelessWindowHint);
        window.setGeometry(300, 200, 480, 320);
        window.show();
        const auto shown = waitForWindow(QCoreApplication::applicationPid(), QStringLiteral("Gestures"));
        QVERIFY(shown);
        const auto at = [&] { return windowGeometry(shown->id).value_or(QRect()); };
        const auto text = [](const QRect &r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };

        QRect before = at();
        QRect mid;
        QVERIFY(holdMoveDrag(before.center(), before.center() + QPoint(150, 90), [&] { mid = at(); }));
        QVERIFY2(mid.topLeft() == before.topLeft() + QPoint(150, 90) && mid.size() == before.size(),
                 qPrintable(QStringLiteral("%1 + drag: in mid-drag from %2 at %3").arg(windowManager().modifier, text(before), text(mid))));

        // From the bottom-right quarter by 80,50: in mid-drag, or as it ends (fluxbox's outline).
        before = at();
        QVERIFY(holdResizeDrag(before.bottomRight() - QPoint(40, 40), before.bottomRight() + QPoint(40, 10), [&] { mid = at(); }));
        if (!windowManager().liveResize) {
            QCOMPARE(mid, before);
            QVERIFY(QTest::qWaitFor([&] { return (mid = at()) != before; }, 5000));
        }
        QVERIFY2(mid.topLeft() == before.topLeft() && mid.width() > before.width() + 60 && mid.width() <= before.width() + 80
                     && mid.height() > before.height() + 37 && mid.height() <= before.height() + 50,
                 qPrintable(QStringLiteral("%1 + button %2 drag: in mid-drag from %3 at %4")
                                .arg(windowManager().modifier)
                                .arg(windowManager().resizeButton)
                                .arg(text(before), text(mid))));

        if (windowManager().keyboardMove.isEmpty())
            return;
        before = at();
        QVERIFY(click(before.center()));
        QTRY_VERIFY_WITH_TIMEOUT(window.isActive(), 10000);
        QVERIFY(startKeyboardMove(8));
        mid = at();
        QVERIFY(key(QStringLiteral("Return")));
        QVERIFY2(mid.x() > before.x() && mid.y() > before.y() && mid.size() == before.size(),
                 qPrintable(QStringLiteral("keyboard move (%1): from %2 to %3")
                                .arg(windowManager().keyboardMove.join(QStringLiteral(", ")), text(before), text(mid))));
    }

    // The compositing goes off and on the desktop's own way (on, then off, where it starts without).
    void theCompositingSwitchesTheDesktopsOwnWay()
    {
        if (windowManager().name == QLatin1String("mutter"))
            QSKIP("Mutter composites always");
        const bool wasOn = compositing();
        QCOMPARE(wasOn, composited());
        for (const bool on : {!wasOn, wasOn}) {
            QVERIFY2(on ? startCompositor() : stopCompositor(),
                     qPrintable(QStringLiteral("%1 did not switch it %2").arg(compositorSwitch(), on ? "on" : "off")));
            QCOMPARE(compositing(), on);
        }
    }

    void aGrabShowsWhatIsDrawn()
    {
        Filled window(QColor(200, 30, 40));
        window.setFlag(Qt::FramelessWindowHint);
        window.setGeometry(400, 300, 200, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(grabScreen().pixelColor(window.geometry().center()) == QColor(200, 30, 40), 10000);
    }
};

QTEST_MAIN(TestDesktopSession)
#include "tst_desktop_session.moc"
