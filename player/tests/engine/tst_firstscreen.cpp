// The first screen of the player's main window (qml/Main.qml) in the program's start-up order,
// offscreen with the real session type in its video-item form: one window draws the picture (the
// video item lies in the main window's scene; the session's own window is never shown), and while
// the start-up points ("startupGate") say the first picture is not on screen yet, that scene holds
// the video item and nothing that would take time before the picture; the title bar and the
// controls come once the picture is there. The playback information is never answered here, so no
// video plays: the gate is moved on by hand.

#include "fakehttpserver.h"
#include "mainscene.h"
#include "mpvplayer.h"
#include "mpvvideoitem.h"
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
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using mainscene::findItem;
using mainscene::sceneItem;

class TestFirstScreen : public QObject
{
    Q_OBJECT

private:
    static QUrl mainUrl() { return QUrl::fromLocalFile(QStringLiteral(ZELVO_SOURCE_DIR "/player/qml/Main.qml")); }

    static QQuickWindow *mainWindow(QQmlApplicationEngine &engine)
    {
        return engine.rootObjects().constFirst()->findChild<QQuickWindow *>(QStringLiteral("mainWindow"));
    }

    QTemporaryDir _dir;
    FakeHttpServer _server;

private slots:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        QVERIFY(_server.listen());
        // Asked for, never answered: the session stays before its first picture.
        _server.onRegex("POST", QRegularExpression("^(/emby)?/Items/[^/]+/PlaybackInfo$"),
                        FakeResponse::json(QJsonObject{}).withHold(QStringLiteral("info")));
        QVERIFY(mainscene::loadStartFile(_dir.path(), _server.baseUrl(), QStringLiteral("libmpv")));
        registerPlayerQmlTypes();
    }

    void cleanupTestCase() { _server.release(QStringLiteral("info")); }

    // Each layer above the video: absent until the first picture is on screen, then made and shown.
    void layersComeWithTheFirstPicture_data()
    {
        QTest::addColumn<QString>("objectName");
        QTest::newRow("title bar") << QStringLiteral("titleBarStrip");
        QTest::newRow("controls") << QStringLiteral("controls");
    }
    void layersComeWithTheFirstPicture()
    {
        QFETCH(QString, objectName);
        StartupGate gate;
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.rootContext()->setContextProperty(QStringLiteral("startupGate"), &gate);
        engine.load(mainUrl());
        QVERIFY(!engine.rootObjects().isEmpty());
        MpvPlayer *player = engine.rootObjects().constFirst()->findChild<MpvPlayer *>();
        QVERIFY(player);
        QVERIFY(player->isLibmpvMode());
        QQuickWindow *window = mainWindow(engine);
        QVERIFY(window);

        // Before the picture: the video item is there, the layer is not, and stays away while the
        // event loop turns.
        QVERIFY(findItem(window->contentItem(), [](QQuickItem *i) { return qobject_cast<MpvVideoItem *>(i); }));
        QTest::qWait(200);
        QVERIFY(!gate.isFirstFrameShown());
        QVERIFY(!sceneItem(window, objectName));

        // The video starts; with no window watched the picture counts as shown a moment later.
        gate.videoStarted();
        QTRY_VERIFY(gate.isFirstFrameShown());
        QTRY_VERIFY(sceneItem(window, objectName));
        QTRY_VERIFY(sceneItem(window, objectName)->isVisible());
    }

    // In the program libmpv is opened on a worker thread while the window draws its first frame:
    // the video item stays hidden until the session's engine is made (that frame draws nothing
    // that needs libmpv's library loaded), and is shown from then on.
    void videoShownOnceLibmpvIsOpen()
    {
        MpvPlayer::setOpensLibmpvAside(true);
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.load(mainUrl());
        MpvPlayer::setOpensLibmpvAside(false);
        QVERIFY(!engine.rootObjects().isEmpty());
        MpvPlayer *player = engine.rootObjects().constFirst()->findChild<MpvPlayer *>();
        QVERIFY(player);
        QQuickWindow *window = mainWindow(engine);
        QVERIFY(window);
        auto *video = qobject_cast<MpvVideoItem *>(
            findItem(window->contentItem(), [](QQuickItem *i) { return qobject_cast<MpvVideoItem *>(i); }));
        QVERIFY(video);
        QVERIFY(player->isEngineOpening());
        QVERIFY(!video->isVisible());

        QSignalSpy opened(player, &MpvPlayer::engineOpened);
        MpvPlayer::startOpeningLibmpv();
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 10000);
        QVERIFY(player->getMpv());
        QVERIFY(video->isVisible());
    }

    // The picture, the danmaku layer, the controls and the title bar are drawn by the main window
    // alone: the session's own window stays hidden and outside it, so that no second window (its
    // own OpenGL context and render thread) is drawn before the first picture. The session still
    // belongs to the main window, which its geometry reports and its hiding go through.
    void oneWindowDrawsThePicture()
    {
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.load(mainUrl());
        QVERIFY(!engine.rootObjects().isEmpty());
        MpvPlayer *player = engine.rootObjects().constFirst()->findChild<MpvPlayer *>();
        QVERIFY(player);
        QQuickWindow *window = mainWindow(engine);
        QVERIFY(window);
        QTRY_VERIFY(window->isVisible());

        auto *video = qobject_cast<MpvVideoItem *>(
            findItem(window->contentItem(), [](QQuickItem *i) { return qobject_cast<MpvVideoItem *>(i); }));
        QVERIFY(video);
        QCOMPARE(video->window(), window);
        for (const QString &name : {QStringLiteral("danmakuLayer"), QStringLiteral("controls"),
                                    QStringLiteral("titleBarStrip")})
            QTRY_VERIFY2(sceneItem(window, name), qPrintable(name));
        QVERIFY(!player->isVisible());
        QVERIFY(!player->parent());
        QCOMPARE(player->transientParent(), window);
    }
};

QTEST_MAIN(TestFirstScreen)
#include "tst_firstscreen.moc"
