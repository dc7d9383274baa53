// The start-up order of the player program without the program: the playback information asked
// for before the interface (its request leaves, its answer held back until the window has drawn)
// and the start-up points that later work waits for (the window drawn, the first picture, the
// layers over the video).

#include "fakehttpserver.h"
#include "repository.h"
#include "startupdatahelper.h"
#include "startupgate.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString Token = QStringLiteral("tok123");

QtPlaybackData startItem(const QString &itemId)
{
    QtPlaybackData data;
    data.item.Id = itemId;
    data.item.Name = QStringLiteral("Clip");
    return data;
}

} // namespace

class TestStartupGate : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        _server = std::make_unique<FakeHttpServer>();
        QVERIFY(_server->listen());
        _repo = std::make_unique<Repository>();
        _repo->embyClient()->setLoggingEnabled(false);
        ServerAccess access;
        access.baseUrl = _server->baseUrl().toString();
        access.token = Token;
        access.userId = QStringLiteral("u1");
        _repo->setup(access, QJsonObject(), false);
        const QJsonObject info{{"PlaySessionId", "ps1"}, {"MediaSources", QJsonArray{QJsonObject{{"Id", "src1"}}}}};
        _server->onRegex("POST", QRegularExpression("^/emby/Items/[^/]+/PlaybackInfo$"),
                         FakeResponse::json(info).withHold(QStringLiteral("info")));
    }
    void cleanup()
    {
        delete PlaybackInfoPrefetch::pending();
        _repo.reset();
        _server.reset();
    }

    // The request leaves (sent) before its answer; a held answer stays unfinished until release,
    // in either order of answer and release.
    void prefetchSentHeldReleased_data()
    {
        QTest::addColumn<bool>("hold");
        QTest::addColumn<bool>("releaseBeforeAnswer");
        QTest::newRow("not held") << false << false;
        QTest::newRow("held, answer first") << true << false;
        QTest::newRow("held, released first") << true << true;
    }
    void prefetchSentHeldReleased()
    {
        QFETCH(bool, hold);
        QFETCH(bool, releaseBeforeAnswer);
        PlaybackInfoPrefetch::start(_repo.get(), startItem(QStringLiteral("item1")), this);
        QPointer<PlaybackInfoPrefetch> prefetch = PlaybackInfoPrefetch::pending();
        QVERIFY(prefetch);
        if (hold)
            prefetch->hold();
        QSignalSpy sent(prefetch.data(), &PlaybackInfoPrefetch::sent);
        QSignalSpy finished(prefetch.data(), &PlaybackInfoPrefetch::finished);

        QTRY_COMPARE(sent.count(), 1);
        QVERIFY(prefetch->isSent());
        QVERIFY(!prefetch->isFinished());
        QCOMPARE(_server->requests().size(), 1);
        QCOMPARE(_server->requests().constFirst().path, QStringLiteral("/emby/Items/item1/PlaybackInfo"));

        if (releaseBeforeAnswer) {
            prefetch->release();
            QCOMPARE(finished.count(), 0);
        }
        QCOMPARE(_server->release(QStringLiteral("info")), 1);
        if (hold && !releaseBeforeAnswer) {
            // Answered but held: the session would keep waiting.
            QTest::qWait(200);
            QCOMPARE(finished.count(), 0);
            QVERIFY(!prefetch->isFinished());
            prefetch->release();
        }
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(prefetch->isFinished());
        QVERIFY(prefetch->result().isSuccess());
        QCOMPARE(prefetch->result().value().PlaySessionId, QStringLiteral("ps1"));
        QCOMPARE(sent.count(), 1);
        // A second release changes nothing.
        prefetch->release();
        QCOMPARE(finished.count(), 1);
    }

    // A request that never reaches a server still ends as sent (the load does not wait for it) and
    // finished, with the failure.
    void prefetchUnreachable()
    {
        FakeHttpServer closed;
        QVERIFY(closed.listen());
        ServerAccess access;
        access.baseUrl = closed.baseUrl().toString();
        access.token = Token;
        closed.close();
        _repo->setup(access, QJsonObject(), false);
        PlaybackInfoPrefetch::start(_repo.get(), startItem(QStringLiteral("item1")), this);
        QPointer<PlaybackInfoPrefetch> prefetch = PlaybackInfoPrefetch::pending();
        QVERIFY(prefetch);
        QSignalSpy finished(prefetch.data(), &PlaybackInfoPrefetch::finished);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QVERIFY(prefetch->isSent());
        QVERIFY(!prefetch->result().isSuccess());
    }

    // The session takes the request of its own item once; nothing is asked for what the start-up
    // data carries already or for no item.
    void prefetchTakenOnce()
    {
        PlaybackInfoPrefetch::start(_repo.get(), startItem(QStringLiteral("item1")), this);
        QVERIFY(!PlaybackInfoPrefetch::take(QStringLiteral("other")));
        std::unique_ptr<PlaybackInfoPrefetch> taken(PlaybackInfoPrefetch::take(QStringLiteral("item1")));
        QVERIFY(taken);
        QVERIFY(!PlaybackInfoPrefetch::take(QStringLiteral("item1")));
        QVERIFY(!PlaybackInfoPrefetch::pending());
        _server->release(QStringLiteral("info"));

        QtPlaybackData carried = startItem(QStringLiteral("item2"));
        carried.playbackInfo = PlaybackInfo();
        PlaybackInfoPrefetch::start(_repo.get(), carried, this);
        QVERIFY(!PlaybackInfoPrefetch::pending());
        PlaybackInfoPrefetch::start(_repo.get(), startItem(QString()), this);
        QVERIFY(!PlaybackInfoPrefetch::pending());
    }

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

private:
    std::unique_ptr<FakeHttpServer> _server;
    std::unique_ptr<Repository> _repo;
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
