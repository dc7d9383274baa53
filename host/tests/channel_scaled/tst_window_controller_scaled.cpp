// With Qt scaling by 2, the channel's numbers are physical pixels: twice the window's logical
// geometry, fitted into the physical work area of the screen.
#include "window_controller_channel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace zelvo::host;

// Compares what the window controller channel reports and sets with the logical geometry Qt holds
// for one real X11 window. The window is created and registered once, then shared: the slots run
// in declaration order, so the starting geometry is read before the second slot changes it.
class TestWindowControllerScaled : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QWindow> _window;
    MethodChannelRegistry _messenger;

    // The reply carries doubles, cut to ints here; a missing key reads as 0 and so shows up as a
    // mismatched rectangle.
    QRect channelRect()
    {
        const QVariantMap m = _messenger.invokeMethod(kWindowControllerChannel, "getWindowGeometry").value().toMap();
        return QRect(int(m.value("x").toDouble()), int(m.value("y").toDouble()), int(m.value("width").toDouble()),
                     int(m.value("height").toDouble()));
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != "xcb")
            QSKIP("needs the X11 platform (run under xvfb-run)");
        // The rectangles below are written out for a factor of exactly 2; a failure here keeps the
        // other slots from running.
        QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
        _window = std::make_unique<QWindow>();
        _window->setFlag(Qt::FramelessWindowHint);
        _window->setGeometry(50, 40, 400, 300);
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
        registerWindowControllerChannel(_messenger, _window.get());
    }

    void readsPhysicalPixels()
    {
        // Retried because X11 applies geometry asynchronously.
        QTRY_COMPARE(channelRect(), QRect(100, 80, 800, 600));
    }

    void setsPhysicalPixelsFittedToThePhysicalWorkArea()
    {
        const QRect work = screenNativeWorkArea(QGuiApplication::primaryScreen());
        QCOMPARE(work.size(), QGuiApplication::primaryScreen()->availableGeometry().size() * 2);

        QVariantMap inside{{"x", 200.0}, {"y", 100.0}, {"width", 640.0}, {"height", 480.0}};
        QVERIFY(_messenger.invokeMethod(kWindowControllerChannel, "setWindowGeometry", inside).isSuccess());
        // Halved on the way in: 200,100 640x480 physical becomes 100,50 320x240 logical.
        QTRY_COMPARE(_window->geometry(), QRect(100, 50, 320, 240));
        QTRY_COMPARE(channelRect(), QRect(200, 100, 640, 480));

        // Past the right edge: pushed back so its right edge meets the work area's.
        QVariantMap outside{{"x", double(work.right() - 100)}, {"y", 100.0}, {"width", 640.0}, {"height", 480.0}};
        QVERIFY(_messenger.invokeMethod(kWindowControllerChannel, "setWindowGeometry", outside).isSuccess());
        // QRect::right() is left + width - 1, so the edge is computed from the width: a work area
        // 2560 wide from 0 gives x = 1920.
        QTRY_COMPARE(channelRect(), QRect(work.left() + work.width() - 640, 100, 640, 480));
    }
};

QTEST_MAIN(TestWindowControllerScaled)
#include "tst_window_controller_scaled.moc"
