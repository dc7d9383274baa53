// What a user does while libmpv's core is busy must never wait for it on the GUI thread.
//
// libmpv serialises its work under one core lock. Here the core is held for as long as the test
// wants: libmpv reads the playing file without a demuxer thread, through a stream the test serves
// from memory, and one read does not return until the test releases it. A probe thread asks
// libmpv for a property synchronously at that moment; it stays blocked exactly as long as the core
// is held, so "the probe has not returned yet" after a call proves the call came back while the
// core was held. The effects must arrive once the core is released. libmpv runs without video or
// audio output; the media server is the fake one on loopback, served by this thread throughout.

#include "mpv.h"
#include "mpvplayer.h"
#include "sessionfixture.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <mpv/client.h>
#include <mpv/stream_cb.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using namespace session;

namespace {

// A file served to libmpv from memory under "heldclip://"; once held, the next read waits until
// the test releases it.
class HeldStream
{
public:
    explicit HeldStream(QByteArray bytes)
        : _bytes(std::move(bytes)) {}

    bool add(mpv_handle *handle) { return mpv_stream_cb_add_ro(handle, "heldclip", this, &HeldStream::open) >= 0; }

    void hold()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _held = true;
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _held = false;
        }
        _changed.notify_all();
    }
    // A read is waiting for the release (libmpv's core waits with it).
    bool readWaiting() const { return _waiting.load(); }

private:
    struct Reader
    {
        HeldStream *stream;
        qint64 position = 0;
    };

    static int open(void *self, char *, mpv_stream_cb_info *info)
    {
        info->cookie = new Reader{static_cast<HeldStream *>(self)};
        info->read_fn = &HeldStream::read;
        info->seek_fn = &HeldStream::seek;
        info->size_fn = &HeldStream::size;
        info->close_fn = [](void *cookie) { delete static_cast<Reader *>(cookie); };
        return 0;
    }
    static int64_t read(void *cookie, char *buffer, uint64_t bytes)
    {
        auto *reader = static_cast<Reader *>(cookie);
        HeldStream *s = reader->stream;
        {
            std::unique_lock<std::mutex> lock(s->_mutex);
            if (s->_held) {
                s->_waiting = true;
                s->_changed.wait(lock, [s] { return !s->_held; });
                s->_waiting = false;
            }
        }
        const qint64 n = qMin<qint64>(qint64(bytes), s->_bytes.size() - reader->position);
        if (n <= 0)
            return 0;
        std::memcpy(buffer, s->_bytes.constData() + reader->position, size_t(n));
        reader->position += n;
        return n;
    }
    static int64_t seek(void *cookie, int64_t offset)
    {
        auto *reader = static_cast<Reader *>(cookie);
        if (offset < 0 || offset > reader->stream->_bytes.size())
            return MPV_ERROR_GENERIC;
        reader->position = offset;
        return offset;
    }
    static int64_t size(void *cookie) { return static_cast<Reader *>(cookie)->stream->_bytes.size(); }

    const QByteArray _bytes;
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _held = false;
    std::atomic_bool _waiting{false};
};

// Asks libmpv for a property synchronously on its own thread; it owns a reference to the handle,
// so it may outlive the session whose core it waits for.
class Probe
{
public:
    explicit Probe(std::shared_ptr<mpv_handle> handle)
        : _thread([this, handle = std::move(handle)] {
              int64_t volume = 0;
              mpv_get_property(handle.get(), "volume", MPV_FORMAT_INT64, &volume);
              _done = true;
          })
    {
    }
    ~Probe() { _thread.join(); }
    bool done() const { return _done.load(); }

private:
    std::atomic_bool _done{false};
    std::thread _thread;
};

std::optional<Track> selectedTrack(const QList<Track> &tracks)
{
    for (const Track &t : tracks) {
        if (t.selected)
            return t;
    }
    return std::nullopt;
}

std::optional<Track> trackInLanguage(const QList<Track> &tracks, const QString &lang)
{
    for (const Track &t : tracks) {
        if (t.id >= 0 && t.lang == lang)
            return t;
    }
    return std::nullopt;
}

}   // namespace

class TestSessionBusyCore : public QObject
{
    Q_OBJECT

private:
    Fixture fx;
    std::unique_ptr<HeldStream> heldStream;
    std::unique_ptr<MpvPlayer> player;

    // A session playing the server's item; then libmpv opens the test's file in its place, and the
    // next read of it holds the core.
    bool startHeld(QString *error)
    {
        QJsonObject data = fx.playbackDataJson(episode("ep1", 1));
        data.insert("playbackInfo", playbackInfo("ep1"));
        player = std::make_unique<MpvPlayer>(PlayerConfig::fromJson(fx.playerConfigJson()), QtPlaybackData::fromJson(data));
        player->setQuitHandler([] {});
        Mpv *mpv = player->getMpv();
        if (!mpv || !heldStream->add(mpv->handle())) {
            *error = QStringLiteral("no libmpv or no stream protocol");
            return false;
        }
        if (!QTest::qWaitFor([this] { return player->getDuration() > 0; }, 15000)) {
            *error = QStringLiteral("the server's item did not start");
            return false;
        }
        // Replaced at once, often while the server item's external subtitle is still being added:
        // the unload waits for that addition, which otherwise may land on the next file and stall
        // libmpv's core for good on a busy machine.
        mpv->commandAsync({QStringLiteral("loadfile"), QStringLiteral("heldclip://clip.mkv"), QStringLiteral("replace")});
        // The session chooses the tracks of the file opening (jpn audio, the server's external
        // subtitle, which is fetched from the fake server).
        const auto opened = [this] {
            const auto audio = selectedTrack(player->getAudioTracks());
            return player->getPosition() >= 1 && audio && audio->lang == QLatin1String("jpn");
        };
        if (!QTest::qWaitFor(opened, 15000)) {
            *error = QStringLiteral("the test's file did not play");
            return false;
        }
        heldStream->hold();
        if (!QTest::qWaitFor([this] { return heldStream->readWaiting(); }, 15000)) {
            *error = QStringLiteral("libmpv did not read the file again");
            return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        installQuietMessages();
        QString error;
        // No demuxer thread: libmpv's core reads the file itself, holding its lock.
        QVERIFY2(fx.setUp(8, {"demuxer-thread=no", "cache=no", "stream-buffer-size=4KiB", "keep-open=yes"}, &error),
                 qPrintable(error));
        heldStream = std::make_unique<HeldStream>(fx.clip);
        const QByteArray clip = fx.clip;
        fx.server.onRegex("GET", QRegularExpression("^/Videos/[^/]+/stream\\.mkv$"), [clip](const FakeRequest &) {
            return FakeResponse::of(200, clip).withHeader("Content-Type", "video/x-matroska");
        });
        fx.server.onRegex("GET", QRegularExpression("^/emby/Videos/[^/]+/Subtitles/4/Stream\\.srt$"), [](const FakeRequest &) {
            return FakeResponse::text("1\n00:00:00,000 --> 00:00:30,000\nOuter\n\n");
        });
        fx.server.on("GET", "/emby/Shows/series1/Episodes", FakeResponse::json(QJsonObject{{"Items", QJsonArray{}}}));
        fx.server.on("GET", "/emby/Users/user1/Items/series1", FakeResponse::json(QJsonObject{{"Id", "series1"}}));
        fx.server.onPrefix("POST", "/emby/Sessions/Playing", FakeResponse::of(204));
        fx.server.onRegex("POST", QRegularExpression("^/emby/Items/([^/]+)/PlaybackInfo$"), [](const FakeRequest &r) {
            return FakeResponse::json(playbackInfo(r.path.section(QLatin1Char('/'), -2, -2)));
        });
    }

    void cleanup()
    {
        if (heldStream)
            heldStream->release();
        player.reset();
        QTRY_VERIFY_WITH_TIMEOUT(Mpv::pendingShutdowns() == 0, 15000);
    }

    // The controls and menus of the player, each used while the core is held; each takes effect
    // once it is released.
    void userActionsWhileTheCoreIsHeld()
    {
        QString error;
        QVERIFY2(startHeld(&error), qPrintable(error));
        const std::optional<Track> eng = trackInLanguage(player->getAudioTracks(), QStringLiteral("eng"));
        const std::optional<Track> chi = trackInLanguage(player->getSubtitleTracks(), QStringLiteral("chi"));
        QVERIFY(eng && chi);
        QVERIFY(!selectedTrack(player->getSubtitleTracks()) || selectedTrack(player->getSubtitleTracks())->lang != "chi");

        Probe probe(player->getMpv()->sharedHandle());
        // A failed check must not leave the probe waiting for a core that is never released.
        const auto releaseOnExit = qScopeGuard([this] { heldStream->release(); });
        struct Action
        {
            const char *name;
            std::function<void()> act;
        };
        const QList<Action> actions{
            {"volume", [&] { player->setVolume(37); }},
            {"speed", [&] { player->setSpeed(1.5); }},
            {"audio track", [&] { player->setAudioTrack(*eng); }},
            {"subtitle track", [&] { player->setSubtitleTrack(*chi); }},
            {"seek", [&] { player->seekTo(2); }},
            {"pause", [&] { player->pause(); }},
            {"subtitle delay", [&] { player->setSubDelay(0.5); }},
            {"subtitle size", [&] { player->setSubFontSize(40); }},
            {"subtitle position", [&] { player->setSubPos(90); }},
            {"subtitle scale", [&] { player->setSubScale(1.25); }},
            {"subtitle bold", [&] { player->setSubBold(true); }},
            {"subtitle styles", [&] { player->setSubAssOverride(QStringLiteral("Force")); }},
            {"video aspect", [&] { player->setVideoAspect(VideoAspectEnum::Crop); }},
        };
        for (const Action &action : actions) {
            {
                Watchdog watchdog(QByteArray(action.name) + " waited for libmpv's busy core", 30);
                action.act();
            }
            // The server keeps being served meanwhile.
            QCoreApplication::processEvents();
            QVERIFY2(!probe.done(), action.name);
        }
        QVERIFY(heldStream->readWaiting());

        heldStream->release();
        QTRY_VERIFY_WITH_TIMEOUT(probe.done(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(player->getVolume(), 37, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(player->getSpeed(), 1.5, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(player->getPaused(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(selectedTrack(player->getAudioTracks())
                                     && selectedTrack(player->getAudioTracks())->lang == QLatin1String("eng"),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(selectedTrack(player->getSubtitleTracks())
                                     && selectedTrack(player->getSubtitleTracks())->lang == QLatin1String("chi"),
                                 10000);
        QTRY_COMPARE_WITH_TIMEOUT(player->getSubDelay(), 0.5, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(player->getSubFontSize(), 40, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(player->getSubPos(), 90, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(player->getSubScale(), 1.25, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(player->getSubBold(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(player->getSubAssOverride(), QStringLiteral("force"), 10000);
        QCOMPARE(player->getVideoAspect(), VideoAspectEnum::Crop);
        // Paused right after the seek to 2 s.
        QTRY_COMPARE_WITH_TIMEOUT(player->getPosition(), 2, 10000);
        // The core is free again: a synchronous read on this thread is safe now.
        QCOMPARE(player->getMpv()->getPropertyString(QStringLiteral("panscan")).toDouble(), 1.0);
    }

    // Closing the window and ending the session while the core is held: both come back at once,
    // the stop report still reaches the server, and libmpv ends in the background once released.
    void cleanupAndTeardownWhileTheCoreIsHeld()
    {
        QString error;
        QVERIFY2(startHeld(&error), qPrintable(error));
        fx.server.clearRequests();
        Probe probe(player->getMpv()->sharedHandle());
        const auto releaseOnExit = qScopeGuard([this] { heldStream->release(); });
        QSignalSpy cleanupDone(player.get(), &MpvPlayer::cleanupDone);
        {
            Watchdog watchdog("clean-up waited for libmpv's busy core", 30);
            player->cleanup();
        }
        QTRY_COMPARE_WITH_TIMEOUT(cleanupDone.size(), 1, 15000);
        bool stopReported = false;
        for (const FakeRequest &r : fx.server.requests())
            stopReported = stopReported || r.path == QLatin1String("/emby/Sessions/Playing/Stopped");
        QVERIFY(stopReported);
        QVERIFY(!probe.done());
        {
            Watchdog watchdog("ending the session waited for libmpv's busy core", 30);
            player.reset();
        }
        QCoreApplication::processEvents();
        // The clean-up has let libmpv go already (its shutdown gives up waiting on the held core
        // after its bound); the core itself ends only once released.
        QVERIFY(!probe.done());

        heldStream->release();
        QTRY_VERIFY_WITH_TIMEOUT(probe.done(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(Mpv::pendingShutdowns(), 0, 15000);
    }
};

QTEST_MAIN(TestSessionBusyCore)
#include "tst_sessionbusycore.moc"
