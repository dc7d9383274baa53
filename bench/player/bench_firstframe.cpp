// Launch to first frame of ZelvoPlayer against the mpv program, in one run on one machine.
//
// ffmpeg makes a clip that the loopback fake media server streams; each round starts ZelvoPlayer
// with a start-up file for it and `mpv --no-config` with the same stream address, alternately, and
// times from the start of the process to libmpv's line "first video frame after restart shown"
// (ZelvoPlayer writes libmpv's messages to its error output, mpv writes them with -v). The player
// also gets the times of its playback information and stream requests, and the player's start-up
// marks (logging category "zelvo.player.startup", stamped on the monotonic clock that this
// program reads too). Prints each round, then the medians, the ratio and the median time of each
// start-up mark after launch; asserts nothing.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench-bin/bench_firstframe [rounds] [videoOut...]
//   bench/player/run-on-desktop.sh composited build build/bench-bin/bench_firstframe [rounds] [videoOut...]
//
// The player shows "gpuNext" and "gpu" in their own form (libmpv's own window kept under the
// player's window, whose controls are drawn over it) only where a compositing manager of its own
// runs; elsewhere it says so and plays through the video item. The runner gives it a desktop with one (openbox and picom); the bench
// counts, per form, the rounds in which the player fell back.
//
// BENCH_VERBOSE=1 shows what both programs write; BENCH_ROUND_TIMEOUT_MS gives a start longer than
// 30 s to its first frame (a build run under a profiler); BENCH_PLAYER=<path>[:<path>...] times other builds
// of the player instead of this one, each once per round beside mpv (before/after figures in one run).
// videoOut is the player's video output, as the setting names it: "gpuNext" (the default setting,
// libmpv drawing into the player's window), "gpu", or "libmpv" (the video item); "all" or none runs
// the three one after the other, each against mpv with the same output ("--vo=gpu-next" for
// gpuNext, "--vo=gpu" for the others). Xvfb has only llvmpipe: both programs are told to accept it.
//
// After the first frame: BENCH_AFTER_MS=<ms> keeps each program playing that long after its first
// frame, then takes the resident memory of its whole process tree (the program and every process it
// started, the web engine's among them: VmRSS summed) and, for the player, the longest stall of its
// GUI thread in that time (its start-up marks note every gap of more than 50 ms of a 5 ms timer for
// 8 s after the first picture). BENCH_DANMAKU=on plays with danmaku enabled, the media server's
// danmaku plug-in its one source, answering with BENCH_DANMAKU_COMMENTS comments (50,000 unless it
// says), off (the default, as a fresh setting stores it) without. BENCH_FRESH_HOME=1 starts every
// program in an empty home folder of its own (a first start: no shader cache of Mesa, no web
// profile); without it they share the run's home, and every start after the first is a returning
// user's.
// BENCH_WEB_FLOOR=<path of bench_webfloor> (with BENCH_AFTER_MS) also starts, once per round after the
// players, a bare Qt Quick window that makes a web view after its first frame with the player's web
// engine switches and sandbox setting: its longest stall, beside the players', is the floor of the
// danmaku page's start on this machine. BENCH_WEB_FLOOR_BESIDE_VIDEO=1 runs it a second time while
// mpv plays the clip beside it, as the player plays while its page starts.

#include "../danmaku_answers.h"
#include "served_clip.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <unistd.h>
#include <optional>

namespace {

constexpr const char *kFirstFrame = "first video frame after restart shown";
// What the web view floor (bench_webfloor) writes once its window's first frame is on screen.
constexpr const char *kFloorFirstFrame = "floor: first frame on screen";
// What the player writes when the desktop cannot show its controls over the chosen window form (no
// compositing manager) and the video item draws the picture instead.
constexpr const char *kFormFallback = "the controls cannot be shown over the video output";
constexpr int kRoundTimeoutMs = 30000;
// The comments the danmaku plug-in answers with when BENCH_DANMAKU_COMMENTS does not say.
constexpr int kDefaultComments = 50000;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

struct Round
{
    std::optional<qint64> firstFrameMs;
    std::optional<qint64> cpuMs;           // processor time of all its threads up to the first frame
    std::optional<qint64> infoRequestMs;   // player only
    std::optional<qint64> streamRequestMs;
    // Player only: each start-up mark ("startup: <what> at <ms> ms") after launch, first seen.
    QList<QPair<QString, qint64>> marks;
    // With BENCH_AFTER_MS: the process tree's resident memory at the end, in KiB, and the processes.
    std::optional<qint64> treeRssKiB;
    int treeProcesses = 0;
    // Player only: the longest GUI-thread stall noted after the first frame (0: none over 50 ms).
    std::optional<qint64> longestStallMs;
    // Player only: it played through the video item instead of the window form it was given.
    bool fellBack = false;
};

// The resident memory (VmRSS, KiB) of `pid` and every process below it, and how many there are.
QPair<qint64, int> treeRss(qint64 pid)
{
    qint64 kib = 0;
    int processes = 0;
    QList<qint64> pending{pid};
    while (!pending.isEmpty()) {
        const qint64 p = pending.takeFirst();
        QFile status(QStringLiteral("/proc/%1/status").arg(p));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        ++processes;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                kib += line.mid(6).trimmed().split(' ').constFirst().toLongLong();
        }
        for (const QString &task : QDir(QStringLiteral("/proc/%1/task").arg(p)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile children(QStringLiteral("/proc/%1/task/%2/children").arg(p).arg(task));
            if (!children.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &child : children.readAll().simplified().split(' ')) {
                if (!child.isEmpty())
                    pending << child.toLongLong();
            }
        }
    }
    return {kib, processes};
}

// With BENCH_SMAPS_DIR: the memory map of the program's own process (/proc/<pid>/smaps) as it is
// when its memory is taken, and the names of its threads, one pair of files per program and round,
// for telling where the memory goes.
void keepMappings(qint64 pid, const QString &program)
{
    static const QString dir = qEnvironmentVariable("BENCH_SMAPS_DIR");
    static QMap<QString, int> taken;
    if (dir.isEmpty())
        return;
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    QDir().mkpath(dir);
    const QString name = QFileInfo(program).fileName();
    const QString key = QFileInfo(program).absolutePath() + QLatin1Char('/') + name;
    QFile copy(QStringLiteral("%1/%2-%3-%4.smaps").arg(dir, name).arg(qHash(key) % 1000).arg(++taken[key]));
    if (copy.open(QIODevice::WriteOnly))
        copy.write(smaps.readAll());
    // Its threads by name, beside it (per-thread stacks and malloc arenas are part of the map).
    QFile threads(copy.fileName().replace(QLatin1String(".smaps"), QLatin1String(".threads")));
    if (!threads.open(QIODevice::WriteOnly))
        return;
    for (const QString &task : QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/%1/task/%2/comm").arg(pid).arg(task));
        if (comm.open(QIODevice::ReadOnly))
            threads.write(comm.readAll());
    }
}

// The longest stall in complete lines ("startup: longest GUI thread stall <n> ms in <t> ms").
void readStalls(const QByteArray &lines, Round &round)
{
    static const QRegularExpression longest(QStringLiteral("startup: longest GUI thread stall (\\d+) ms"));
    static const QRegularExpression stall(QStringLiteral("startup: GUI thread stalled (\\d+) ms"));
    for (const QByteArray &line : lines.split('\n')) {
        const QString text = QString::fromUtf8(line);
        QRegularExpressionMatch m = longest.match(text);
        if (!m.hasMatch())
            m = stall.match(text);
        if (m.hasMatch())
            round.longestStallMs = std::max(round.longestStallMs.value_or(0), m.captured(1).toLongLong());
    }
}

// The processor time (user and system, all threads) a running process has used so far, in ms.
std::optional<qint64> processorTimeMs(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stat = file.readAll();
    // Fields after the command name (in parentheses, may hold spaces): utime and stime are the
    // 12th and 13th, in clock ticks.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    const long ticks = sysconf(_SC_CLK_TCK);
    return (fields.at(11).toLongLong() + fields.at(12).toLongLong()) * 1000 / (ticks > 0 ? ticks : 100);
}

// Reads the start-up marks out of complete lines, stamped on QElapsedTimer's reference clock.
void readMarks(const QByteArray &lines, qint64 launchedAt, Round &round)
{
    static const QRegularExpression mark(QStringLiteral("startup: ([^:]+?) at (\\d+) ms"));
    for (const QByteArray &line : lines.split('\n')) {
        const QRegularExpressionMatch m = mark.match(QString::fromUtf8(line));
        if (!m.hasMatch())
            continue;
        const QString what = m.captured(1);
        const bool seen = std::any_of(round.marks.cbegin(), round.marks.cend(),
                                      [&what](const auto &known) { return known.first == what; });
        if (!seen)
            round.marks.append({what, m.captured(2).toLongLong() - launchedAt});
    }
}

bool runsAsRoot()
{
    return ::geteuid() == 0;
}

// Starts `program`, waits for the first-frame line on its output (both channels), then ends it.
Round runOnce(FakeHttpServer &server, const QElapsedTimer &serverClock, const QString &program, const QStringList &arguments, const QString &workDir)
{
    Round round;
    server.clearRequests();
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The web engine refuses to start its sandbox as root (containers, CI); run by another user
    // the players keep it, as users have it.
    if (runsAsRoot())
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zelvo.player.startup.debug=true"));
    // A first start: a home of its own with nothing in it (no shader cache of Mesa, no web
    // profile, no QML cache), removed after the round.
    static const bool freshHome = qEnvironmentVariableIntValue("BENCH_FRESH_HOME") > 0;
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/bench-home-XXXXXX"));
    if (freshHome && home.isValid()) {
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    }
    process.setProcessEnvironment(env);
    QEventLoop loop;
    QByteArray pending;
    QElapsedTimer clock;
    qint64 launchedAt = 0;
    // The server stamps requests with the time since it started listening, as serverClock counts.
    const qint64 serverAtLaunch = serverClock.elapsed();
    static const bool verbose = qEnvironmentVariableIsSet("BENCH_VERBOSE");
    static const int afterMs = qEnvironmentVariableIntValue("BENCH_AFTER_MS");
    QByteArray afterFirstFrame;
    QByteArray everything;   // up to the first frame
    QObject::connect(&process, &QProcess::readyRead, &loop, [&] {
        const QByteArray chunk = process.readAll();
        if (verbose)
            out() << chunk << Qt::flush;
        pending += chunk;
        if (!round.firstFrameMs)
            everything += chunk;
        if (round.firstFrameMs)
            afterFirstFrame += chunk;
        if (!round.firstFrameMs && (pending.contains(kFirstFrame) || pending.contains(kFloorFirstFrame))) {
            round.firstFrameMs = clock.elapsed();
            round.cpuMs = processorTimeMs(process.processId());
            if (afterMs > 0) {
                QTimer::singleShot(afterMs, &loop, [&] {
                    keepMappings(process.processId(), program);
                    const auto [kib, processes] = treeRss(process.processId());
                    round.treeRssKiB = kib;
                    round.treeProcesses = processes;
                    loop.quit();
                });
            } else {
                loop.quit();
            }
        }
        const qsizetype cut = pending.lastIndexOf('\n');
        if (cut >= 0) {
            readMarks(pending.left(cut), launchedAt, round);
            pending.remove(0, cut + 1);
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program run under a profiler (a wrapper in BENCH_PLAYER) may need longer.
    static const int timeoutMs = qEnvironmentVariableIntValue("BENCH_ROUND_TIMEOUT_MS") > 0
        ? qEnvironmentVariableIntValue("BENCH_ROUND_TIMEOUT_MS")
        : kRoundTimeoutMs;
    QTimer::singleShot(timeoutMs + afterMs, &loop, &QEventLoop::quit);
    clock.start();
    launchedAt = clock.msecsSinceReference();
    process.start(program, arguments);
    loop.exec();
    // Marks written just before the first-frame line are in the same read.
    const QByteArray rest = process.readAll();
    readMarks(pending + rest, launchedAt, round);
    readStalls(afterFirstFrame + rest, round);
    round.fellBack = everything.contains(kFormFallback) || rest.contains(kFormFallback);
    for (const FakeRequest &r : server.requests()) {
        if (!round.infoRequestMs && r.path.endsWith(QLatin1String("/PlaybackInfo")))
            round.infoRequestMs = r.elapsedMs - serverAtLaunch;
        if (!round.streamRequestMs && r.path.contains(QLatin1String("/stream")))
            round.streamRequestMs = r.elapsedMs - serverAtLaunch;
    }
    process.terminate();
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return round;
}

// The machine's load averages (1, 5, 15 minutes), for reading the figures of a shared machine.
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

double median(QList<qint64> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? double(values.at(n / 2)) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2.0;
}

QString ms(const std::optional<qint64> &v)
{
    return v ? QString::number(*v) : QStringLiteral("-");
}

}   // namespace

int main(int argc, char *argv[])
{
    // A connection to the X server held for the whole run: a server started without -noreset
    // (xvfb-run's default) resets whenever its last client has left, and each child's first
    // connection would wait for that reset (about 90 ms in every start, bare or not, which made
    // the ratio look better than on a desktop, whose server never resets).
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? qMax(1, args.at(1).toInt()) : 5;
    QStringList videoOuts = args.mid(2);
    if (videoOuts.isEmpty() || videoOuts.contains(QStringLiteral("all")))
        videoOuts = QStringList{"gpuNext", "gpu", "libmpv"};

    QTemporaryDir dir;
    const QString clipPath = dir.filePath(QStringLiteral("clip.mkv"));
    QString failure;
    const QByteArray clip = dir.isValid()
        ? makeServedClip({"-f", "lavfi", "-i", "testsrc=size=1280x720:rate=25:duration=20", "-f", "lavfi", "-i",
                          "sine=frequency=440:sample_rate=48000:duration=20", "-c:v", "libx264", "-preset", "ultrafast",
                          "-g", "50", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "64k", clipPath},
                         &failure)
        : QByteArray();
    if (clip.isEmpty()) {
        out() << "ffmpeg failed: " << failure << Qt::endl;
        return 1;
    }

    FakeHttpServer server;
    if (!server.listen())
        return 1;
    QElapsedTimer serverClock;
    serverClock.start();
    const QJsonObject source{{"Id", "src1"}, {"Name", "clip"}, {"Container", "mkv"}, {"Path", "/media/clip.mkv"}, {"ETag", "e1"}, {"MediaStreams", QJsonArray{QJsonObject{{"Index", 0}, {"Type", "Video"}}, QJsonObject{{"Index", 1}, {"Type", "Audio"}}}}};
    serveClip(server, clip, source);
    // The comments of the media server's danmaku plug-in for the clip (with danmaku on): the same
    // every run, spread over a 24-minute episode as the danmaku bench has them.
    const int comments = qEnvironmentVariableIsSet("BENCH_DANMAKU_COMMENTS")
        ? qEnvironmentVariableIntValue("BENCH_DANMAKU_COMMENTS")
        : kDefaultComments;
    server.on("GET", "/emby/api/danmu/item1", FakeResponse::json(makeDanmakuAnswers(comments, 0).full));

    const auto runForm = [&](const QString &videoOut) {
        // The player's libmpv configuration: no sound device, as for mpv below.
        const QString configDir = dir.filePath(QStringLiteral("mpv-") + videoOut);
        QDir().mkpath(configDir);
        QFile conf(configDir + QStringLiteral("/mpv.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        conf.write(videoOut == QLatin1String("libmpv") ? "ao=null\n" : "ao=null\nopengl-sw=yes\n");
        conf.close();

        const bool danmaku = qEnvironmentVariable("BENCH_DANMAKU") == QLatin1String("on");
        // The media server's plug-in is the only source of comments: no DandanPlay service (the
        // setting's built-in one is on the internet).
        const QJsonObject config{{"videoOut", videoOut},
                                 {"hwdec", "no"},
                                 {"danmuConfig", QJsonObject{{"enable", danmaku}, {"urls", QJsonArray{}}}}};
        const QJsonObject data{{"embyServerUrl", server.baseUrl().toString()},
                               {"embyUserId", "user1"},
                               {"accessToken", "tok123"},
                               {"deviceId", "dev1"},
                               {"userAgent", "ZelvoBench/1.0"},
                               {"configDir", configDir},
                               {"logDir", dir.filePath(QStringLiteral("logs"))},
                               {"item", QJsonObject{{"Id", "item1"}, {"Name", "Clip"}, {"Type", "Movie"}}}};
        const QString startFile = dir.filePath(QStringLiteral("start-%1.json").arg(videoOut));
        QFile start(startFile);
        if (!start.open(QIODevice::WriteOnly))
            return false;
        start.write(QJsonDocument(QJsonObject{{"playerConfig", config}, {"playbackData", data}}).toJson());
        start.close();

        const QString streamUrl = server.baseUrl().toString()
            + QStringLiteral("/Videos/item1/stream.mkv?Static=true&mediaSourceId=src1&deviceId=dev1&api_key=tok123&Tag=e1");
        const QStringList playerArgs{"--playbackData", startFile, "--geometry", "960x540+100+100"};
        const QString mpvVo = videoOut == QLatin1String("gpuNext") ? QStringLiteral("--vo=gpu-next") : QStringLiteral("--vo=gpu");
        const QStringList mpvArgs{"--no-config", mpvVo, "--opengl-sw=yes", "--ao=null", "--msg-level=cplayer=v",
                                  "--geometry=960x540+100+100", "--keep-open=yes", streamUrl};

        // One or more builds of the player (BENCH_PLAYER, separated by ":"), each started once per round
        // beside mpv, so that builds compared in one run meet the same load. The build that starts first
        // moves round by round: the first start of a round tends to come later, whichever build it is.
        QStringList playerPaths = qEnvironmentVariable("BENCH_PLAYER").split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (playerPaths.isEmpty())
            playerPaths << QStringLiteral(ZELVO_PLAYER_PATH);
        out() << Qt::endl
              << "load average at start: " << loadAverage() << Qt::endl;
        for (int i = 0; i < playerPaths.size(); ++i)
            out() << "player " << char('A' + i) << ": " << playerPaths.at(i) << Qt::endl;
        out() << "clip: 20 s 1280x720 h264+aac, " << clip.size() << " bytes; player video output: " << videoOut
              << "; danmaku " << (danmaku ? QStringLiteral("on, %1 comments").arg(comments) : QStringLiteral("off"))
              << (danmaku ? (runsAsRoot() ? " (web engine without its sandbox: run as root)" : " (web engine sandboxed)") : "")
              << Qt::endl;
        const bool after = qEnvironmentVariableIntValue("BENCH_AFTER_MS") > 0;
        if (after)
            out() << "after the first frame: " << qEnvironmentVariableIntValue("BENCH_AFTER_MS")
                  << " ms of playing, then the process tree's resident memory (MiB) and the player's longest GUI-thread stall (ms)"
                  << Qt::endl;
        out() << "round  per player (first frame, info request, stream request)  mpv(first frame, stream request)  [ms]"
              << Qt::endl;
        struct PlayerFigures
        {
            QList<qint64> firstFrame;
            // Per round, -1 where missing: for differences between builds round by round.
            QList<qint64> roundFirstFrame;
            QList<qint64> afterOpening;
            QList<qint64> cpu;
            QList<qint64> stream;
            QList<qint64> info;
            QList<qint64> rssKiB;
            QList<qint64> stall;
            int fellBack = 0;
            QMap<QString, QList<qint64>> marks;
            QStringList markOrder;
        };
        QList<PlayerFigures> players(playerPaths.size());
        const QString floorPath = qEnvironmentVariable("BENCH_WEB_FLOOR");
        // The floor alone and, with BENCH_WEB_FLOOR_BESIDE_VIDEO=1, while mpv plays the clip beside
        // it on the same cores, as the player plays it while its page starts.
        const int floorForms = qEnvironmentVariableIntValue("BENCH_WEB_FLOOR_BESIDE_VIDEO") ? 2 : 1;
        QList<QList<qint64>> floorStall(floorForms);   // per round, -1 where the floor showed no frame
        QList<qint64> mpv;
        QList<qint64> mpvCpu;
        QList<qint64> mpvRssKiB;
        for (int i = 1; i <= rounds; ++i) {
            out() << i << " ";
            for (int turn = 0; turn < playerPaths.size(); ++turn) {
                const int k = (turn + i - 1) % playerPaths.size();
                const Round p = runOnce(server, serverClock, playerPaths.at(k), playerArgs, dir.path());
                out() << " " << char('A' + k) << " " << ms(p.firstFrameMs) << " " << ms(p.infoRequestMs) << " "
                      << ms(p.streamRequestMs) << " ";
                PlayerFigures &f = players[k];
                // What follows libmpv's opening swings far less than what comes before it (the
                // loader, under the machine's load): libmpv opened -> first frame, per round.
                std::optional<qint64> opened;
                for (const auto &[what, at] : p.marks) {
                    if (what == QLatin1String("libmpv opened"))
                        opened = at;
                }
                if (opened && p.firstFrameMs) {
                    out() << "(opened+" << (*p.firstFrameMs - *opened) << ") ";
                    f.afterOpening << (*p.firstFrameMs - *opened);
                } else {
                    f.afterOpening << -1;
                }
                f.roundFirstFrame << p.firstFrameMs.value_or(-1);
                if (p.fellBack) {
                    ++f.fellBack;
                    out() << "(video item) ";
                }
                if (p.firstFrameMs)
                    f.firstFrame << *p.firstFrameMs;
                if (p.cpuMs)
                    f.cpu << *p.cpuMs;
                if (p.streamRequestMs)
                    f.stream << *p.streamRequestMs;
                if (p.infoRequestMs)
                    f.info << *p.infoRequestMs;
                if (after) {
                    out() << "rss " << (p.treeRssKiB ? QString::number(*p.treeRssKiB / 1024.0, 'f', 0) : QStringLiteral("-"))
                          << " (" << p.treeProcesses << " processes) stall " << ms(p.longestStallMs.value_or(0)) << " ";
                    if (p.treeRssKiB)
                        f.rssKiB << *p.treeRssKiB;
                    f.stall << p.longestStallMs.value_or(0);
                }
                for (const auto &[what, at] : p.marks) {
                    if (!f.markOrder.contains(what))
                        f.markOrder << what;
                    f.marks[what] << at;
                }
            }
            for (int form = 0; form < floorForms && !floorPath.isEmpty() && after; ++form) {
                QProcess video;
                if (form == 1) {
                    video.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                    video.setStandardOutputFile(QProcess::nullDevice());
                    video.start(QStringLiteral("mpv"), mpvArgs);
                }
                const Round w = runOnce(server, serverClock, floorPath, {}, dir.path());
                video.terminate();
                video.waitForFinished(5000);
                out() << (form ? " floor beside mpv stall " : " floor stall ") << ms(w.longestStallMs.value_or(0)) << " ";
                floorStall[form] << (w.firstFrameMs ? w.longestStallMs.value_or(0) : -1);
            }
            const Round m = runOnce(server, serverClock, QStringLiteral("mpv"), mpvArgs, dir.path());
            out() << "  mpv " << ms(m.firstFrameMs) << " " << ms(m.streamRequestMs);
            if (after && m.treeRssKiB) {
                out() << " rss " << QString::number(*m.treeRssKiB / 1024.0, 'f', 0) << " (" << m.treeProcesses << " processes)";
                mpvRssKiB << *m.treeRssKiB;
            }
            out() << Qt::endl;
            if (m.firstFrameMs)
                mpv << *m.firstFrameMs;
            if (m.cpuMs)
                mpvCpu << *m.cpuMs;
        }
        const double mpvMedian = median(mpv);
        out() << "median launch to first frame: mpv " << mpvMedian << " ms (" << mpv.size() << " of " << rounds
              << "), processor time until then " << median(mpvCpu) << " ms" << Qt::endl;
        out() << "load average at the end: " << loadAverage() << Qt::endl;
        for (int k = 0; k < players.size(); ++k) {
            PlayerFigures &f = players[k];
            const double playerMedian = median(f.firstFrame);
            out() << "player " << char('A' + k) << ": median launch to first frame " << playerMedian << " ms ("
                  << f.firstFrame.size() << " of " << rounds << " rounds); to the playback information request "
                  << median(f.info) << " ms, to the stream request " << median(f.stream) << " ms" << Qt::endl;
            if (videoOut != QLatin1String("libmpv"))
                out() << "  played in the window form " << videoOut << " in " << rounds - f.fellBack << " of " << rounds
                      << " rounds" << (f.fellBack ? " (the others through the video item: no compositing manager)" : "")
                      << Qt::endl;
            // Processor time is what load on a shared machine changes least: compare builds by it too.
            out() << "  processor time until the first frame (all threads): " << median(f.cpu) << " ms" << Qt::endl;
            if (playerMedian > 0 && mpvMedian > 0)
                out() << "  ratio ZelvoPlayer / mpv: " << QString::number(playerMedian / mpvMedian, 'f', 2)
                      << " (goal <= 1.50)" << Qt::endl;
            {
                QList<qint64> opened;
                for (qint64 v : std::as_const(f.afterOpening)) {
                    if (v >= 0)
                        opened << v;
                }
                if (!opened.isEmpty())
                    out() << "  libmpv opened -> first frame: median " << median(opened) << " ms" << Qt::endl;
            }
            // Builds compared in the same rounds: the median of the round-by-round differences to A.
            if (k > 0) {
                const auto paired = [&](const QList<qint64> &mine, const QList<qint64> &theirs) {
                    QList<qint64> d;
                    for (int r = 0; r < std::min(mine.size(), theirs.size()); ++r) {
                        if (mine.at(r) >= 0 && theirs.at(r) >= 0)
                            d << mine.at(r) - theirs.at(r);
                    }
                    return d;
                };
                const QList<qint64> frame = paired(f.roundFirstFrame, players.at(0).roundFirstFrame);
                const QList<qint64> opening = paired(f.afterOpening, players.at(0).afterOpening);
                const auto list = [](const QList<qint64> &d) {
                    QStringList parts;
                    for (qint64 v : d)
                        parts << QString::number(v);
                    return parts.join(QLatin1Char(' '));
                };
                out() << "  paired with A (" << char('A' + k) << " - A, round by round): first frame median "
                      << median(frame) << " ms [" << list(frame) << "]";
                if (!opening.isEmpty())
                    out() << "; libmpv opened -> first frame median " << median(opening) << " ms [" << list(opening) << "]";
                out() << Qt::endl;
            }
            if (after && !f.rssKiB.isEmpty() && !mpvRssKiB.isEmpty()) {
                const double playerRss = median(f.rssKiB) / 1024.0;
                const double mpvRss = median(mpvRssKiB) / 1024.0;
                out() << "  resident memory of the process tree while playing: player " << QString::number(playerRss, 'f', 1)
                      << " MiB, mpv " << QString::number(mpvRss, 'f', 1) << " MiB, ratio "
                      << QString::number(playerRss / mpvRss, 'f', 2) << Qt::endl;
            }
            if (after && !f.stall.isEmpty()) {
                QList<qint64> sorted = f.stall;
                std::sort(sorted.begin(), sorted.end());
                out() << "  longest GUI-thread stall after the first frame: median " << median(f.stall) << " ms (rounds "
                      << sorted.first() << " to " << sorted.last() << "; goal <= 50)" << Qt::endl;
                for (int form = 0; form < floorForms; ++form) {
                    QList<qint64> shown, overFloor;
                    for (int r = 0; r < std::min(floorStall[form].size(), f.stall.size()); ++r) {
                        if (floorStall[form].at(r) < 0)
                            continue;
                        shown << floorStall[form].at(r);
                        overFloor << f.stall.at(r) - floorStall[form].at(r);
                    }
                    if (shown.isEmpty())
                        continue;
                    std::sort(shown.begin(), shown.end());
                    out() << "  the web view floor's longest stall" << (form ? " beside mpv playing" : "") << ": median "
                          << median(shown) << " ms (rounds " << shown.first() << " to " << shown.last()
                          << "); player minus floor, round by round: median " << median(overFloor) << " ms" << Qt::endl;
                }
            }
            if (f.markOrder.isEmpty())
                continue;
            out() << "  start-up marks, median ms after launch (rounds):" << Qt::endl;
            std::stable_sort(f.markOrder.begin(), f.markOrder.end(), [&f](const QString &a, const QString &b) {
                return median(f.marks[a]) < median(f.marks[b]);
            });
            for (const QString &what : std::as_const(f.markOrder))
                out() << "    " << median(f.marks[what]) << "  " << what << " (" << f.marks[what].size() << ")" << Qt::endl;
        }
        return true;
    };
    for (const QString &videoOut : std::as_const(videoOuts)) {
        if (!runForm(videoOut))
            return 1;
    }
    return 0;
}
