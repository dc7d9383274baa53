#pragma once
// A media server on loopback serving one item with a clip that ffmpeg makes for the test, and the
// start-up records a session needs to play it. libmpv runs without video or audio output.

#include "fakehttpserver.h"
#include "playbackdata.h"
#include "playerconfig.h"
#include "sessionclock.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace session {

// Keeps libmpv's log lines and debug output out of a test's output (SESSION_TEST_VERBOSE shows them).
inline void installQuietMessages()
{
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &ctx, const QString &msg) {
        static const bool verbose = qEnvironmentVariableIsSet("SESSION_TEST_VERBOSE");
        if (!verbose && (msg.startsWith(QLatin1String("[MPV]")) || type == QtDebugMsg))
            return;
        if (previous)
            previous(type, ctx, msg);
    });
}

// Ends the process with "FAIL: <failure>" when its scope is not left within `seconds`: a GUI thread
// stuck inside libmpv would otherwise only show as the whole test running out of time, and the
// release that would end such a wait can only come from that thread.
class Watchdog
{
public:
    Watchdog(QByteArray failure, int seconds)
        : _failure(std::move(failure))
    {
        _thread = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(_mutex);
            if (!_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return _finished; })) {
                std::fprintf(stderr, "FAIL: %s\n", _failure.constData());
                std::fflush(stderr);
                std::abort();
            }
        });
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _finished = true;
        }
        _done.notify_all();
        _thread.join();
    }

private:
    QByteArray _failure;
    std::mutex _mutex;
    std::condition_variable _done;
    bool _finished = false;
    std::thread _thread;
};

inline bool runFfmpeg(const QStringList &args, QString *error)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("ffmpeg"), QStringList{"-y", "-hide_banner", "-loglevel", "error"} + args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(p.readAll());
        return false;
    }
    return true;
}

// A clip of `seconds` with two audio tracks (eng first, jpn second) and one SRT subtitle (chi).
inline QString makeClip(const QDir &dir, int seconds, QString *error = nullptr)
{
    const QString srt = dir.filePath(QStringLiteral("inner.srt"));
    QFile f(srt);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("1\n00:00:00,000 --> 00:00:01,000\nInner\n\n");
    f.close();
    const QString d = QString::number(seconds);
    const QString out = dir.filePath(QStringLiteral("clip%1.mkv").arg(seconds));
    const QStringList args{
        "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=" + d,
        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=" + d,
        "-f", "lavfi", "-i", "sine=frequency=880:sample_rate=22050:duration=" + d,
        "-i", srt,
        "-map", "0", "-map", "1", "-map", "2", "-map", "3",
        "-c:v", "libx264", "-preset", "ultrafast", "-g", "10", "-pix_fmt", "yuv420p",
        "-c:a", "aac", "-b:a", "32k", "-c:s", "srt",
        "-metadata:s:a:0", "language=eng", "-metadata:s:a:1", "language=jpn",
        "-metadata:s:s:0", "language=chi",
        out};
    return runFfmpeg(args, error) ? out : QString();
}

inline QJsonObject stream(int index, const QString &type, const QString &language, bool isDefault = false)
{
    return QJsonObject{{"Index", index}, {"Type", type}, {"Language", language}, {"IsDefault", isDefault}, {"DisplayTitle", language.toUpper()}};
}

// The server's view of the clip: video, audio eng (default), audio jpn, the inner subtitle and
// one external subtitle served by the server.
inline QJsonObject mediaSource(const QString &id, const QString &name, const QString &externalSubUrl)
{
    QJsonObject external = stream(4, "Subtitle", "eng", true);
    external.insert("IsExternal", true);
    external.insert("DeliveryUrl", externalSubUrl);
    external.insert("DisplayTitle", "English (external)");
    QJsonObject inner = stream(3, "Subtitle", "chi");
    inner.insert("IsExternal", false);
    return QJsonObject{{"Id", id},
                       {"Name", name},
                       {"Container", "mkv"},
                       {"ETag", "etag-" + id},
                       {"Path", "/media/" + id + ".mkv"},
                       {"MediaStreams", QJsonArray{stream(0, "Video", ""), stream(1, "Audio", "eng", true), stream(2, "Audio", "jpn"), inner, external}}};
}

inline QJsonObject playbackInfo(const QString &itemId)
{
    return QJsonObject{{"PlaySessionId", "session-" + itemId},
                       {"MediaSources", QJsonArray{mediaSource("src-" + itemId, "1080p", "/emby/Videos/" + itemId + "/Subtitles/4/Stream.srt")}}};
}

inline QJsonObject episode(const QString &id, int number)
{
    return QJsonObject{{"Id", id}, {"Name", "Episode " + QString::number(number)}, {"Type", "Episode"}, {"SeriesId", "series1"}, {"IndexNumber", number}, {"ParentIndexNumber", 1}, {"ImageTags", QJsonObject{{"Primary", "tag-" + id}}}};
}

// The clip of `seconds`, made once per test program: ffmpeg takes longer than most tests.
inline QByteArray cachedClip(int seconds, QString *error)
{
    static QTemporaryDir cacheDir;
    static QHash<int, QByteArray> clips;
    if (const auto it = clips.constFind(seconds); it != clips.cend())
        return *it;
    if (!cacheDir.isValid())
        return {};
    const QString path = makeClip(QDir(cacheDir.path()), seconds, error);
    if (path.isEmpty())
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    clips.insert(seconds, bytes);
    return bytes;
}

struct Fixture
{
    QTemporaryDir dir;
    FakeHttpServer server;
    QByteArray clip;   // the whole clip
    QString configDir;
    // Time for the sessions of tests that check the session's timers without waiting for them.
    ManualClock clock;

    // mpvConf: extra lines for libmpv's own configuration file in the session's config folder.
    bool setUp(int seconds, const QStringList &mpvConf, QString *error)
    {
        if (!dir.isValid() || !server.listen()) {
            *error = QStringLiteral("no temporary folder or no listening socket");
            return false;
        }
        clip = cachedClip(seconds, error);
        if (clip.isEmpty())
            return false;
        configDir = dir.filePath(QStringLiteral("mpv"));
        QDir().mkpath(configDir);
        QFile conf(configDir + QStringLiteral("/mpv.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        const QStringList lines = QStringList{"vo=null", "ao=null"} + mpvConf;
        conf.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
        return true;
    }

    QString serverUrl() const { return server.baseUrl().toString(); }

    QJsonObject playerConfigJson(const QString &audioLanguage = QStringLiteral("jpn")) const
    {
        return QJsonObject{{"videoOut", "libmpv"}, {"hwdec", "no"}, {"audioLanguage", audioLanguage}, {"subtitleLanguage", "def"}, {"secondarySubtitleLanguage", "off"}};
    }

    QJsonObject playbackDataJson(const QJsonObject &item, bool isJellyfin = false) const
    {
        return QJsonObject{{"embyServerUrl", serverUrl()},
                           {"isJellyfin", isJellyfin},
                           {"embyUserId", "user1"},
                           {"accessToken", "tok123"},
                           {"deviceId", "dev1"},
                           {"userAgent", "ZelvoTest/1.0"},
                           {"authorization", "MediaBrowser Token=\"tok123\""},
                           {"configDir", configDir},
                           {"logDir", dir.filePath(QStringLiteral("logs"))},
                           {"item", item}};
    }

    QString writeStartupFile(const QJsonObject &config, const QJsonObject &data) const
    {
        const QString path = dir.filePath(QStringLiteral("startup.json"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(QJsonDocument(QJsonObject{{"playerConfig", config}, {"playbackData", data}}).toJson());
        return path;
    }
};

}   // namespace session
