// The start-up points of the player program that later work waits for (the window drawn, the
// first picture, the layers over the video), without the program.

#include "startupgate.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <thread>

class TestStartupGate : public QObject
{
    Q_OBJECT

private slots:
    // surfaceReady comes with the window's first frame; firstFrameShown only after the video
    // started and a frame followed (or, with a window that draws nothing, after a short wait).
    void gatePoints_data()
    {
        QTest::addColumn<bool>("window");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("startBeforeShow");
        QTest::newRow("video starts after the first frame") << true << true << false;
        QTest::newRow("video starts before the window draws") << true << true << true;
        QTest::newRow("window never drawn") << true << false << true;
        QTest::newRow("no window") << false << false << true;
    }
    void gatePoints()
    {
        QFETCH(bool, window);
        QFETCH(bool, shown);
        QFETCH(bool, startBeforeShow);
        QQuickWindow view;
        view.resize(160, 90);
        StartupGate gate;
        QSignalSpy surface(&gate, &StartupGate::surfaceReadyChanged);
        QSignalSpy firstFrame(&gate, &StartupGate::firstFrameShownChanged);
        QSignalSpy controls(&gate, &StartupGate::controlsDueChanged);
        if (window)
            gate.watch(&view);
        if (startBeforeShow)
            gate.videoStarted();
        if (shown) {
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            QTRY_VERIFY(gate.isSurfaceReady());
            if (!startBeforeShow) {
                // Frames before the video started do not count for the picture.
                view.update();
                QTest::qWait(100);
                QVERIFY(!gate.isFirstFrameShown());
                gate.videoStarted();
                view.update();
            }
        }
        QTRY_VERIFY(gate.isFirstFrameShown());
        QCOMPARE(gate.isSurfaceReady(), shown);
        QCOMPARE(surface.count(), shown ? 1 : 0);
        QCOMPARE(firstFrame.count(), 1);
        // The layers over the video come with the picture at the latest.
        QVERIFY(gate.isControlsDue());
        QCOMPARE(controls.count(), 1);
        // Later frames and starts change nothing.
        gate.videoStarted();
        if (shown) {
            view.update();
            QTest::qWait(50);
        }
        QCOMPARE(surface.count(), shown ? 1 : 0);
        QCOMPARE(firstFrame.count(), 1);
        QCOMPARE(controls.count(), 1);
    }

    // In the video item's form the renderer tells of its render context from the render thread,
    // before the frame that made it is swapped: the load it holds goes then, with no frame of the
    // window counted (here: a window never shown), and only once.
    void renderContextMadeOpensTheSurface()
    {
        QQuickWindow view;
        view.resize(160, 90);
        StartupGate gate;
        QSignalSpy surface(&gate, &StartupGate::surfaceReadyChanged);
        gate.watch(&view);
        std::thread renderThread([&gate] { gate.renderContextMade(); });
        renderThread.join();
        QVERIFY(!gate.isSurfaceReady());   // counted on the gate's own thread
        QTRY_VERIFY(gate.isSurfaceReady());
        QCOMPARE(surface.count(), 1);
        gate.renderContextMade();
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.update();
        QTest::qWait(50);
        QCOMPARE(surface.count(), 1);
        QVERIFY(!gate.isFirstFrameShown());
    }

    // A picture that does not come (a slow server, a stream that fails): the layers over the video
    // come anyway once the window has drawn and waited a while, and only after it has drawn.
    void controlsWithoutPicture()
    {
        QQuickWindow view;
        view.resize(160, 90);
        StartupGate gate;
        bool surfaceWhenDue = false;
        bool pictureWhenDue = true;
        connect(&gate, &StartupGate::controlsDueChanged, this, [&] {
            surfaceWhenDue = gate.isSurfaceReady();
            pictureWhenDue = gate.isFirstFrameShown();
        });
        QSignalSpy controls(&gate, &StartupGate::controlsDueChanged);
        gate.watch(&view);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY_WITH_TIMEOUT(gate.isControlsDue(), StartupGate::kControlsWaitMs * 10);
        QVERIFY(surfaceWhenDue);
        QVERIFY(!pictureWhenDue);
        QVERIFY(!gate.isFirstFrameShown());

        // The picture coming later opens its own point and leaves this one as it is.
        gate.videoStarted();
        view.update();
        QTRY_VERIFY(gate.isFirstFrameShown());
        QCOMPARE(controls.count(), 1);
    }

    // The layers over the video count as shown with their window's next frame after they were
    // made (or, with a window that draws nothing, after a short wait), never before they are due.
    void layersShownAfterTheirFrame_data()
    {
        QTest::addColumn<bool>("window");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("drawn") << true << true;
        QTest::newRow("window never drawn") << true << false;
        QTest::newRow("no window") << false << false;
    }
    void layersShownAfterTheirFrame()
    {
        QFETCH(bool, window);
        QFETCH(bool, drawn);
        QQuickWindow view;
        view.resize(160, 90);
        StartupGate gate;
        QSignalSpy shown(&gate, &StartupGate::layersShownChanged);
        // Made before they are due (a test without the picture's window): not counted.
        gate.layersMade(window ? &view : nullptr);
        QVERIFY(!gate.isControlsDue());
        gate.videoStarted();
        QTRY_VERIFY(gate.isControlsDue());
        QVERIFY(!gate.isLayersShown());

        if (drawn) {
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            // Frames drawn before the layers were made do not count.
            view.update();
            QTest::qWait(100);
            QVERIFY(!gate.isLayersShown());
        }
        bool framesSinceMade = false;
        connect(&view, &QQuickWindow::frameSwapped, this, [&] { framesSinceMade = true; }, Qt::DirectConnection);
        gate.layersMade(window ? &view : nullptr);
        QTRY_VERIFY(gate.isLayersShown());
        if (drawn)
            QVERIFY2(framesSinceMade, "counted shown before the window drew them");
        QCOMPARE(shown.count(), 1);
        gate.layersMade(window ? &view : nullptr);
        if (drawn) {
            view.update();
            QTest::qWait(50);
        }
        QCOMPARE(shown.count(), 1);
    }
};

int main(int argc, char *argv[])
{
    // The software scene graph draws (and swaps) on the offscreen platform too.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    TestStartupGate test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startupgate.moc"
