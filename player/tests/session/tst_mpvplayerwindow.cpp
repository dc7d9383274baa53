// The session with libmpv drawing into its own window (the "gpu" video outputs), on the X display
// of the test run.

#include "mpv.h"
#include "mpvplayer.h"
#include "sessionfixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace session;

class TestMpvPlayerWindow : public QObject
{
    Q_OBJECT

private slots:
    void playsIntoItsOwnWindow_data()
    {
        QTest::addColumn<QString>("videoOut");
        QTest::newRow("gpu") << "gpu";
        QTest::newRow("gpu-next") << "gpuNext";
    }
    void playsIntoItsOwnWindow()
    {
        QFETCH(QString, videoOut);
        Fixture fx;
        QString error;
        // Real video output into the window; no audio device.
        QVERIFY2(fx.setUp(2, {}, &error), qPrintable(error));
        QFile conf(fx.configDir + "/mpv.conf");
        QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // llvmpipe is a software renderer, which libmpv refuses unless told.
        conf.write("ao=null\nkeep-open=yes\nopengl-sw=yes\n");
        conf.close();
        fx.server.onRegex("GET", QRegularExpression("^/Videos/[^/]+/stream\\.mkv$"), FakeResponse::of(200, fx.clip));
        fx.server.onRegex("GET", QRegularExpression("^/emby/Videos/.*\\.srt$"), FakeResponse::text("1\n00:00:00,000 --> 00:00:01,000\nx\n"));
        QJsonObject config = fx.playerConfigJson();
        config.insert("videoOut", videoOut);
        QJsonObject data = fx.playbackDataJson(QJsonObject{{"Id", "m1"}, {"Name", "Film"}, {"Type", "Movie"}});
        data.insert("playbackInfo", playbackInfo("m1"));

        MpvPlayer player(PlayerConfig::fromJson(config), QtPlaybackData::fromJson(data));
        player.setQuitHandler([] {});
        player.resize(320, 240);
        player.show();
        QVERIFY(!player.isLibmpvMode());
        QCOMPARE(player.getErrorMessage(), QString());
        QVERIFY(player.getMpv() && player.getMpv()->handle());
        QTRY_VERIFY_WITH_TIMEOUT(player.getDuration() == 2, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(player.getPosition() >= 1, 15000);
        QCOMPARE(player.getMpv()->getPropertyString("vo-configured"), QStringLiteral("yes"));

        QSignalSpy done(&player, &MpvPlayer::cleanupDone);
        player.cleanup();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 11000);
    }

    // Where libmpv cannot make the GPU context its window output needs (llvmpipe is all Xvfb has,
    // and libmpv refuses a software renderer unless told), the session says so once instead of
    // reloading the stream: no retry, no start report, not "Load Fail". A close then ends the
    // session with libmpv shut down.
    void videoOutputThatCannotStart_data()
    {
        QTest::addColumn<QString>("videoOut");
        QTest::newRow("gpu") << "gpu";
        QTest::newRow("gpu-next") << "gpuNext";
    }
    void videoOutputThatCannotStart()
    {
        QFETCH(QString, videoOut);
        Fixture fx;
        QString error;
        QVERIFY2(fx.setUp(2, {}, &error), qPrintable(error));
        QFile conf(fx.configDir + "/mpv.conf");
        QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        conf.write("ao=null\n");
        conf.close();
        fx.server.onRegex("GET", QRegularExpression("^/Videos/[^/]+/stream\\.mkv$"), FakeResponse::of(200, fx.clip));
        fx.server.onRegex("POST", QRegularExpression("^/emby/Items/[^/]+/PlaybackInfo$"), FakeResponse::json(playbackInfo("m1")));
        QJsonObject config = fx.playerConfigJson();
        config.insert("videoOut", videoOut);
        const QJsonObject data = fx.playbackDataJson(QJsonObject{{"Id", "m1"}, {"Name", "Film"}, {"Type", "Movie"}});

        MpvPlayer player(PlayerConfig::fromJson(config), QtPlaybackData::fromJson(data));
        player.setQuitHandler([] {});
        player.resize(320, 240);
        player.show();
        QTRY_VERIFY_WITH_TIMEOUT(!player.getErrorMessage().isEmpty(), 20000);
        const QString shown = player.getErrorMessage();
        QCOMPARE(player.phase(), PlaybackSession::Phase::Failed);
        // A reload would come a second after a failed load.
        QTest::qWait(2500);
        int loads = 0;
        for (const FakeRequest &r : fx.server.requests()) {
            QVERIFY2(!r.path.startsWith("/emby/Sessions/Playing"), qPrintable(r.path));
            if (r.path.endsWith("/stream.mkv"))
                ++loads;
        }
        QVERIFY2(loads <= 1, qPrintable(QString::number(loads)));
        QCOMPARE(player.getErrorMessage(), shown);
        QVERIFY(shown != QStringLiteral("Load Fail"));
        QVERIFY(!player.getLoading());
        QVERIFY(!player.getSleepBlocker().isActive());

        QSignalSpy done(&player, &MpvPlayer::cleanupDone);
        player.cleanup();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 11000);
        QCOMPARE(Mpv::pendingShutdowns(), 0);
    }
};

QTEST_MAIN(TestMpvPlayerWindow)
#include "tst_mpvplayerwindow.moc"
