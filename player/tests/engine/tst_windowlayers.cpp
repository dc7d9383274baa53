// The layers over libmpv's own window (qml/Main.qml, the window forms): the title bar, the controls
// and the danmaku lie in the main window's own scene, drawn transparent over libmpv's window, which
// is no window of the window manager's (override-redirect) and is kept directly below the main
// window's frame, over its area. The player is then one window to the window manager and to Qt
// Quick: no other window of a scene of its own. The layers come when the start-up points
// ("startupGate") say so, made in the background, so that the thread that handles the input and
// draws the window is not held while they are made; and they show in one go, complete and laid
// out: never one without the other, never a button at a place it has not been laid out to yet.
//
// Runs on the test desktop with a compositing manager (the only desktop where the player uses this
// form), in-process with the real session type; libmpv is never opened (the session keeps waiting
// for it), and the gate is moved on by hand. What X holds is read from the X server.

#include "fakehttpserver.h"
#include "mainscene.h"
#include "mpvplayer.h"
#include "player_desktop.h"
#include "qmlregistration.h"
#include "startupdatahelper.h"
#include "startupgate.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

namespace {

using mainscene::sceneItem;
using playerdesktop::XServer;

// What the window draws of `item`: its opacity times that of every item above it, 0 when any of
// them is hidden.
qreal drawnOpacity(const QQuickItem *item)
{
    qreal opacity = 1;
    for (; item; item = item->parentItem()) {
        if (!item->isVisible())
            return 0;
        opacity *= item->opacity();
    }
    return opacity;
}

}   // namespace

class TestWindowLayers : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    FakeHttpServer _server;

private slots:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        QVERIFY(_server.listen());
        QVERIFY(mainscene::loadStartFile(_dir.path(), _server.baseUrl(), QStringLiteral("gpuNext")));
        registerPlayerQmlTypes();
    }

    void layersShowOnceMadeInOneGo()
    {
        StartupGate gate;
        MpvPlayer::setOpensLibmpvAside(true);
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.rootContext()->setContextProperty(QStringLiteral("startupGate"), &gate);
        engine.load(QUrl::fromLocalFile(QStringLiteral(ZELVO_SOURCE_DIR "/player/qml/Main.qml")));
        MpvPlayer::setOpensLibmpvAside(false);
        QVERIFY(!engine.rootObjects().isEmpty());
        MpvPlayer *session = engine.rootObjects().constFirst()->findChild<MpvPlayer *>();
        QVERIFY(session);
        QVERIFY2(!session->isLibmpvMode(), "no window form on this desktop: is a compositing manager running?");
        auto *mainWindow = engine.rootObjects().constFirst()->findChild<QQuickWindow *>(QStringLiteral("mainWindow"));
        QVERIFY(mainWindow);
        // The layers' scene is the main window's: no other window of the program draws a scene.
        QQuickWindow *layers = mainWindow;
        for (QWindow *w : QGuiApplication::topLevelWindows())
            QVERIFY2(!w->isVisible() || w == mainWindow || !qobject_cast<QQuickWindow *>(w),
                     qPrintable(QStringLiteral("another window with a scene: ") + w->objectName() + w->title()));
        // The main window on screen and drawn, the layers not due yet: not made.
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow->isExposed(), 20000);
        bool mainDrawn = false;
        const QMetaObject::Connection drawn = connect(
            mainWindow, &QQuickWindow::frameSwapped, this, [&] { mainDrawn = true; }, Qt::QueuedConnection);
        mainWindow->update();
        QTRY_VERIFY_WITH_TIMEOUT(mainDrawn, 20000);
        disconnect(drawn);
        QVERIFY(!sceneItem(layers, QStringLiteral("titleBarStrip")));
        QVERIFY(!sceneItem(layers, QStringLiteral("controls")));

        // When they are due, they are not made there and then: the thread goes back to its events
        // first. From then on, each time the event loop turns, either nothing of them is drawn, or
        // both are, complete and laid out.
        bool madeWhenDue = true;
        connect(&gate, &StartupGate::controlsDueChanged, this, [&] {
            madeWhenDue = sceneItem(layers, QStringLiteral("titleBarStrip")) || sceneItem(layers, QStringLiteral("controls"));
        });
        QStringList partlyDrawn;
        // The controls start hiding (the pointer is not over the window) only once they have been
        // drawn: a fade begun before their first drawing made each of its frames wait for it.
        bool hidingBeforeShown = false;
        const auto autoHideTimer = [layers]() -> QObject * {
            QQuickItem *controls = sceneItem(layers, QStringLiteral("controls"));
            return controls && controls->parentItem()
                ? controls->parentItem()->findChild<QObject *>(QStringLiteral("autoHideTimer"))
                : nullptr;
        };
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (const QObject *autoHide = autoHideTimer())
                hidingBeforeShown = hidingBeforeShown || (autoHide->property("running").toBool() && !gate.isLayersShown());
            QQuickItem *titleBar = sceneItem(layers, QStringLiteral("titleBarStrip"));
            QQuickItem *controls = sceneItem(layers, QStringLiteral("controls"));
            const bool titleBarDrawn = titleBar && drawnOpacity(titleBar) > 0;
            const bool controlsDrawn = controls && drawnOpacity(controls->parentItem()) > 0;
            if (!titleBarDrawn && !controlsDrawn)
                return;
            if (!titleBarDrawn || !controlsDrawn)
                partlyDrawn << QStringLiteral("title bar %1, controls %2").arg(titleBarDrawn).arg(controlsDrawn);
            // Laid out: the title bar across the top of the window, its Close button within it at
            // the right.
            if (titleBar && (titleBar->width() < layers->width() - 1 || titleBar->height() <= 0))
                partlyDrawn << QStringLiteral("title bar %1 x %2 in a window %3 wide")
                                   .arg(titleBar->width())
                                   .arg(titleBar->height())
                                   .arg(layers->width());
            watch.stop();
        });
        watch.start();
        gate.videoStarted();
        QTRY_VERIFY_WITH_TIMEOUT(gate.isControlsDue(), 10000);
        QVERIFY2(!madeWhenDue, "the layers were made inside the signal that they are due");
        QTRY_VERIFY2_WITH_TIMEOUT(!watch.isActive(), "the layers were never drawn", 20000);
        QVERIFY2(partlyDrawn.isEmpty(), qPrintable(partlyDrawn.join(QStringLiteral("; "))));
        QTRY_VERIFY_WITH_TIMEOUT(gate.isLayersShown(), 20000);
        QVERIFY2(!hidingBeforeShown, "the controls began hiding before they were drawn");
        const QObject *autoHide = autoHideTimer();
        QVERIFY(autoHide);
        QTRY_VERIFY(autoHide->property("running").toBool());

        // Shown, they take the pointer: the controls' click area is enabled.
        QQuickItem *clickArea = sceneItem(layers, QStringLiteral("clickArea"));
        QVERIFY(clickArea);
        QVERIFY(clickArea->isEnabled());

        // In the main window's own stage, which is drawn transparent over libmpv's window.
        QQuickItem *stage = sceneItem(mainWindow, QStringLiteral("videoStage"));
        QVERIFY(stage);
        QVERIFY(stage->isAncestorOf(sceneItem(mainWindow, QStringLiteral("titleBarStrip"))));
        QVERIFY(stage->isAncestorOf(sceneItem(mainWindow, QStringLiteral("controls"))));
        QCOMPARE(mainWindow->color(), QColor(Qt::transparent));

        // On X: libmpv's window is the session's plain window, no window of the window manager's,
        // shown directly below the main window's frame, over the main window's area.
        QWindow *video = session->videoSurface();
        QVERIFY(video);
        QVERIFY(!qobject_cast<QQuickWindow *>(video));
        QVERIFY(video->parent() == nullptr);
        XServer x;
        QVERIFY(x.overrideRedirect(video->winId()));
        QVERIFY(!x.overrideRedirect(mainWindow->winId()));
        const auto placed = [&] {
            const QList<quint64> order = x.stacking();
            const qsizetype frame = order.indexOf(x.frameOf(mainWindow->winId()));
            return x.viewable(video->winId()) && frame > 0 && order.at(frame - 1) == xcb_window_t(video->winId())
                && x.onScreen(video->winId()) == x.onScreen(mainWindow->winId());
        };
        QTRY_VERIFY2_WITH_TIMEOUT(placed(), qPrintable(QStringLiteral("libmpv's window at %1,%2 %3x%4 (%5), the main window at %6,%7 %8x%9").arg(x.onScreen(video->winId()).x()).arg(x.onScreen(video->winId()).y()).arg(x.onScreen(video->winId()).width()).arg(x.onScreen(video->winId()).height()).arg(x.viewable(video->winId()) ? "viewable" : "not viewable").arg(x.onScreen(mainWindow->winId()).x()).arg(x.onScreen(mainWindow->winId()).y()).arg(x.onScreen(mainWindow->winId()).width()).arg(x.onScreen(mainWindow->winId()).height())),
                                  10000);
    }
};

QTEST_MAIN(TestWindowLayers)
#include "tst_windowlayers.moc"
