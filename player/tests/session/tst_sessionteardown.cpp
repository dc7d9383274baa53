// Ending a session must never hold up the GUI thread: sessions are started and destroyed in every
// state libmpv can be in (loading, waiting for the stream, paused, waiting to reload after a
// broken stream, inside a hook), many times in a row, each against a watchdog. libmpv runs without
// video or audio output on clips that ffmpeg makes, from the loopback fake media server.

#include "mpv.h"
#include "mpvplayer.h"
#include "sessionfixture.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QThread>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace session;

namespace {

QList<FakeRequest> streamRequests(const FakeHttpServer &server)
{
    QList<FakeRequest> out;
    for (const FakeRequest &r : server.requests()) {
        if (r.path.endsWith(QLatin1String("/stream.mkv")))
            out << r;
    }
    return out;
}

}   // namespace

class TestSessionTeardown : public QObject
{
    Q_OBJECT

private:
    Fixture fx;
    // How the stream is served in the current round.
    enum class Stream { Whole,
                        Never,
                        Broken } stream = Stream::Whole;
    // How the external subtitle is served: at once, never, or cut off by the server mid-body.
    enum class Subtitle { Whole,
                          Never,
                          Cut } subtitle = Subtitle::Whole;

    std::unique_ptr<MpvPlayer> start(const QStringList &mpvConf = {})
    {
        QFile conf(fx.configDir + QStringLiteral("/mpv.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return nullptr;
        conf.write((QStringList{"vo=null", "ao=null"} + mpvConf).join(QLatin1Char('\n')).toUtf8() + '\n');
        conf.close();
        QJsonObject data = fx.playbackDataJson(episode("ep1", 1));
        data.insert("playbackInfo", playbackInfo("ep1"));
        auto player = std::make_unique<MpvPlayer>(PlayerConfig::fromJson(fx.playerConfigJson()),
                                                  QtPlaybackData::fromJson(data));
        player->setQuitHandler([] {});
        return player;
    }

private slots:
    void initTestCase()
    {
        installQuietMessages();
        QString error;
        QVERIFY2(fx.setUp(8, {}, &error), qPrintable(error));
        const QByteArray clip = fx.clip;
        fx.server.onRegex("GET", QRegularExpression("^/Videos/[^/]+/stream\\.mkv$"), [this, clip](const FakeRequest &) {
            switch (stream) {
            case Stream::Never:
                return FakeResponse::noAnswer();
            case Stream::Broken:
                return FakeResponse::of(200, clip.left(clip.size() * 45 / 100)).withoutRanges();
            case Stream::Whole:
                break;
            }
            return FakeResponse::of(200, clip).withHeader("Content-Type", "video/x-matroska");
        });
        fx.server.onRegex("GET", QRegularExpression("^/emby/Videos/[^/]+/Subtitles/4/Stream\\.srt$"), [this](const FakeRequest &) {
            QByteArray srt;
            for (int i = 0; i < 2000; ++i)
                srt += QByteArray::number(i + 1) + "\n00:00:00,000 --> 00:00:05,000\nOuter\n\n";
            switch (subtitle) {
            case Subtitle::Never:
                return FakeResponse::noAnswer();
            case Subtitle::Cut:
                return FakeResponse::closeMidBody(srt.size() / 3, srt);
            case Subtitle::Whole:
                break;
            }
            return FakeResponse::text(srt);
        });
        fx.server.on("GET", "/emby/Shows/series1/Episodes", FakeResponse::json(QJsonObject{{"Items", QJsonArray{}}}));
        fx.server.on("GET", "/emby/Users/user1/Items/series1", FakeResponse::json(QJsonObject{{"Id", "series1"}}));
        fx.server.onPrefix("POST", "/emby/Sessions/Playing", FakeResponse::of(204));
        fx.server.onRegex("POST", QRegularExpression("^/emby/Items/([^/]+)/PlaybackInfo$"), [](const FakeRequest &r) {
            return FakeResponse::json(playbackInfo(r.path.section(QLatin1Char('/'), -2, -2)));
        });
    }

    void init()
    {
        fx.server.clearRequests();
        stream = Stream::Whole;
        subtitle = Subtitle::Whole;
    }

    void teardownInEveryState_data()
    {
        QTest::addColumn<QString>("state");
        // Each state several times in a row; the fault this guards against showed about once in
        // three runs.
        const QStringList states{"just created", "hook waiting unanswered", "destroyed inside a hook",
                                 "waiting for the stream", "playing", "paused mid-file",
                                 "paused at the end", "waiting to reload", "switching episodes",
                                 "subtitle download stalled", "subtitle cut off", "cleaning up"};
        for (const QString &state : states) {
            for (int round = 1; round <= 4; ++round)
                QTest::addRow("%s #%d", qPrintable(state), round) << state;
        }
    }
    void teardownInEveryState()
    {
        QFETCH(QString, state);
        std::unique_ptr<MpvPlayer> player;
        if (state == "just created") {
            player = start();
        } else if (state == "hook waiting unanswered") {
            // libmpv asks for the first hook while the GUI thread is busy: the session goes before
            // the question is ever read.
            player = start();
            QVERIFY(player->getMpv());
            QThread::msleep(300);
        } else if (state == "destroyed inside a hook") {
            player = start();
            QVERIFY(player->getMpv());
            bool destroyed = false;
            connect(player->getMpv(), &Mpv::hookReceived, this, [&](const QString &name) {
                if (name != QLatin1String("on_preloaded") || destroyed)
                    return;
                destroyed = true;
                Watchdog watchdog("tearing down the session (" + state.toUtf8() + ") did not finish in 20 s", 20);
                player.reset();
            });
            QTRY_VERIFY_WITH_TIMEOUT(destroyed, 10000);
            QVERIFY(!player);
            QTRY_VERIFY_WITH_TIMEOUT(Mpv::pendingShutdowns() == 0, 15000);
            return;
        } else if (state == "waiting for the stream") {
            stream = Stream::Never;
            player = start();
            QTRY_VERIFY_WITH_TIMEOUT(!streamRequests(fx.server).isEmpty(), 10000);
        } else if (state == "playing") {
            player = start();
            QTRY_VERIFY_WITH_TIMEOUT(player->getPosition() >= 1, 10000);
        } else if (state == "paused mid-file") {
            player = start();
            QTRY_VERIFY_WITH_TIMEOUT(player->getDuration() > 0, 10000);
            player->pause();
            QTRY_VERIFY_WITH_TIMEOUT(player->getPaused(), 10000);
        } else if (state == "paused at the end") {
            player = start({"untimed=yes", "ao-null-untimed=yes", "keep-open=yes"});
            QTRY_VERIFY_WITH_TIMEOUT(player->getDuration() > 0 && player->getPaused(), 10000);
        } else if (state == "waiting to reload") {
            stream = Stream::Broken;
            player = start({"untimed=yes", "ao-null-untimed=yes"});
            bool broken = false;
            connect(player->getMpv(), &Mpv::endFileReceived, this, [&broken](mpv_end_file_reason, int) { broken = true; });
            QTRY_VERIFY_WITH_TIMEOUT(broken && player->getRetryCount() == 1, 20000);
        } else if (state == "subtitle download stalled" || state == "subtitle cut off") {
            subtitle = state == "subtitle cut off" ? Subtitle::Cut : Subtitle::Never;
            player = start();
            const auto subtitleAsked = [this] {
                for (const FakeRequest &r : fx.server.requests()) {
                    if (r.path.endsWith(QLatin1String("/Stream.srt")))
                        return true;
                }
                return false;
            };
            QTRY_VERIFY_WITH_TIMEOUT(subtitleAsked(), 10000);
            QTest::qWait(50);
        } else if (state == "cleaning up") {
            // The window was closed: the stop report and the switch of the video output to none
            // are on their way when the session goes.
            player = start();
            QTRY_VERIFY_WITH_TIMEOUT(player->getDuration() > 0, 10000);
            player->cleanup();
        } else if (state == "switching episodes") {
            player = start();
            QTRY_VERIFY_WITH_TIMEOUT(!streamRequests(fx.server).isEmpty(), 10000);
            player->switchEpisode(Item::fromJson(episode("ep2", 2)));
        }
        QVERIFY(player);
        QElapsedTimer clock;
        clock.start();
        {
            Watchdog watchdog("tearing down the session (" + state.toUtf8() + ") did not finish in 20 s", 20);
            player.reset();
        }
        // The GUI thread is free at once; libmpv finishes in the background, while the server
        // (on this thread) can still answer what it was asked.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(Mpv::pendingShutdowns() == 0, 15000);
        qDebug() << state << "torn down in" << clock.elapsed() << "ms";
    }
};

QTEST_MAIN(TestSessionTeardown)
#include "tst_sessionteardown.moc"
