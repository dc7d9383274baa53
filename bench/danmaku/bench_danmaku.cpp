// 50,000 comments of the media server's danmaku plug-in, from the answer to the first comment on the
// danmaku page: how long the player's GUI thread is held at most, how long until the first comment
// is on screen, and how much memory the player and the page take for them.
//
// The program is its own driver. Started without "--round" it makes the answer (the same comments
// every run) and a control answer, serves them from the loopback fake media server and starts a
// round process for each, once per round: itself, or each build named in BENCH_DANMAKU
// (bench_danmaku programs of other trees, separated by ":"), one after the other in every round, so
// that builds compared in one run meet the same load. A round is what the player does: the danmaku
// manager with the plug-in as its only source, the danmaku view (player/qml/DanmuView.qml of the
// build's tree) with its page in the web engine, the playback clock stepping every 40 ms from 10:00.
// After 1.5 s of quiet the episode starts; the manager asks for the comments, converts the answer,
// writes the comment file and tells the page, which fetches it and draws. A probe put into the page
// stamps the first comment element one animation frame after it was added, the moment every
// comment is in (in the renderer's timeline, or indexed by a page that keeps its timeline to the
// comments around the clock), and the page's long tasks (over 50 ms). The control
// answer holds only the comments of 9:50 to 11:00: the screen shows the same, and the difference in
// kept memory is what the other comments cost.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" build/bench-bin/bench_danmaku [rounds] [comments]
//   BENCH_DANMAKU=/old/build/bench-bin/bench_danmaku:/new/build/bench-bin/bench_danmaku ...
//   BENCH_VERBOSE=1 ...    shows every round's own lines and its longest GUI-thread gaps
//   BENCH_NO_PAGE=1 ...    the manager without the danmaku view: "first" is then the load
//   BENCH_MALLOC_STATS=1   glibc's arenas at the end of each round (shown with BENCH_VERBOSE)
//
// Figures of a round (ms unless said):
//   gui block      the longest gap between two ticks of a 1 ms timer on the GUI thread, from the
//                  request until every comment is in ("to first": until the first comment is on
//                  screen; "after the answer": counted from the moment the HTTP client hands the
//                  answer over, leaving out its own reading of the body); "gui idle" the same over the
//                  second before the request (what the machine's scheduling alone gives), "gui
//                  showing" from 1 s to 7 s after every comment is in (what drawing them costs)
//   convert        answer received -> the page is told to load (the manager's part)
//   first, all in  answer received -> first comment on screen, -> every comment in
//   page long task the page's longest task (over 50 ms) from the request on
//   player, page   resident memory of the round process and of the web engine's renderer: growth
//                  over the second before the request, at its peak and 7 s after every comment is
//                  in ("kept"); "page after gc" once the page's garbage is collected; "player heap"
//                  is the allocator's figure of memory in use and "after trim" what is left once the
//                  allocator gave back the freed memory it held; "page JS heap" the JavaScript heap
//   floor          writing the comment file's bytes to a new file, once
// Asserts nothing.

#include "../danmaku_answers.h"
#include "danmumanager.h"
#include "fakehttpserver.h"
#include "localschemehandler.h"
#include "qmlregistration.h"
#include "repository.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QWebEngineUrlScheme>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <algorithm>
#include <atomic>
#include <malloc.h>
#include <optional>
#include <unistd.h>

namespace {

constexpr int kDefaultComments = 50000;
constexpr int kClockStartMs = 600000;   // the episode is resumed at 10:00
constexpr int kClockStepMs = 40;
constexpr int kQuietMs = 1500;     // page ready -> request
constexpr int kShowingMs = 7000;   // all comments in -> end of the round
constexpr int kAfterGcMs = 1000;   // the page's garbage collected -> its memory read again
constexpr int kRoundTimeoutMs = 90000;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// ---- one round -------------------------------------------------------------------------------------

qint64 residentBytes(qint64 pid)
{
    QFile file(pid ? QStringLiteral("/proc/%1/statm").arg(pid) : QStringLiteral("/proc/self/statm"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

qint64 parentOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : 0;
}

// The web engine's renderer of this process: forked by a zygote, which this process started (its
// command line is the zygote's, so it is told by its place in the tree).
qint64 findRenderer()
{
    const qint64 self = QCoreApplication::applicationPid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const qint64 parent = parentOf(pid);
        if (parent != self && parent > 1 && parentOf(parent) == self)
            return pid;
    }
    return 0;
}

// The player's heap in use (malloc's figure: memory freed but kept by the allocator not counted).
double heapInUseMiB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

struct Sample
{
    qint64 atMs;
    qint64 player;
    qint64 page;
};

// Reads the resident memory of this process and of its renderer every 10 ms.
class MemorySampler : public QThread
{
public:
    explicit MemorySampler(const QElapsedTimer &clock)
        : _clock(clock) {}
    void setRenderer(qint64 pid) { _renderer = pid; }
    void stop() { _stop = true; }
    QList<Sample> samples()
    {
        QMutexLocker lock(&_mutex);
        return _samples;
    }

protected:
    void run() override
    {
        while (!_stop) {
            const qint64 renderer = _renderer;
            const Sample s{_clock.elapsed(), residentBytes(0), renderer ? residentBytes(renderer) : -1};
            {
                QMutexLocker lock(&_mutex);
                _samples.append(s);
            }
            msleep(10);
        }
    }

private:
    const QElapsedTimer &_clock;
    std::atomic<qint64> _renderer{0};
    std::atomic<bool> _stop{false};
    QMutex _mutex;
    QList<Sample> _samples;
};

struct PageMessages
{
    std::optional<qint64> firstEpochMs;
    std::optional<qint64> loadedEpochMs;      // every comment of the file in the renderer's timeline
    QList<QPair<qint64, qint64>> longTasks;   // (epoch ms at start, duration ms)
    bool probe = false;
    QList<qint64> jsHeap;   // the page's JavaScript heap in use, bytes: before the request, at the end
};

PageMessages g_page;
QtMessageHandler g_previousHandler = nullptr;

// The danmaku view writes the page's console to the log: the probe's lines are read here.
void readPageMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const qsizetype at = message.indexOf(QLatin1String("bench:"));
    if (at >= 0) {
        const QStringList parts = message.mid(at + 6).split(QLatin1Char(' '));
        if (parts.value(0) == QLatin1String("first") && !g_page.firstEpochMs)
            g_page.firstEpochMs = parts.value(1).toLongLong();
        else if (parts.value(0) == QLatin1String("loaded") && !g_page.loadedEpochMs)
            g_page.loadedEpochMs = parts.value(1).toLongLong();
        else if (parts.value(0) == QLatin1String("longtask"))
            g_page.longTasks.append({parts.value(2).toLongLong(), parts.value(1).toLongLong()});
        else if (parts.value(0) == QLatin1String("probe"))
            g_page.probe = true;
        else if (parts.value(0) == QLatin1String("heap"))
            g_page.jsHeap.append(parts.value(1).toLongLong());
        return;
    }
    if (qEnvironmentVariableIsSet("BENCH_VERBOSE") && g_previousHandler)
        g_previousHandler(type, context, message);
}

const char *const kProbe = R"JS(
(function () {
    var stage = document.getElementById("commentCanvas");
    var seen = false;
    new MutationObserver(function (records) {
        if (seen)
            return;
        for (var i = 0; i < records.length; ++i) {
            if (records[i].addedNodes.length > 0) {
                seen = true;
                requestAnimationFrame(function () { console.log("bench:first " + Date.now()); });
                return;
            }
        }
    }).observe(stage, { childList: true, subtree: true });
    try {
        new PerformanceObserver(function (list) {
            list.getEntries().forEach(function (e) {
                console.log("bench:longtask " + Math.round(e.duration) + " " + Math.round(performance.timeOrigin + e.startTime));
            });
        }).observe({ entryTypes: ["longtask"] });
    } catch (e) {
    }
    window.benchExpect = function (count) {
        var watch = setInterval(function () {
            // A page that keeps the file indexed holds only the comments around the clock.
            var indexed = typeof own !== "undefined" && own !== null;
            if (cm && (indexed || cm.timeline.length >= count)) {
                clearInterval(watch);
                console.log("bench:loaded " + Date.now());
            }
        }, 5);
    };
    window.benchHeap = function () {
        console.log("bench:heap " + (performance.memory ? performance.memory.usedJSHeapSize : -1));
    };
    console.log("bench:probe");
})();
)JS";

double medianOf(QList<qint64> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? double(values.at(n / 2)) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2.0;
}

// Runs the event loop until done() holds or timeoutMs have passed; whether it holds.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QElapsedTimer waited;
    waited.start();
    bool held = false;
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        held = done();
        if (held || waited.elapsed() > timeoutMs)
            loop.quit();
    });
    check.start();
    loop.exec();
    return held;
}

int runRound(const QString &baseUrl, const QString &itemId)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    qputenv("CONFIG_DIR", dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("CACHE_DIR", dir.filePath(QStringLiteral("cache")).toUtf8());

    // As the player starts the web engine: the "local" scheme before it, a shared OpenGL context.
    QWebEngineUrlScheme scheme("local");
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed
                    | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
    QtWebEngineQuick::initialize();
    int argc = 1;
    char name[] = "bench_danmaku";
    char *argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    g_previousHandler = qInstallMessageHandler(readPageMessages);

    QElapsedTimer clock;
    clock.start();
    const qint64 epochAtStart = QDateTime::currentMSecsSinceEpoch();

    Repository::instance()->setup(QStringLiteral("ZelvoBench/1.0"), QStringLiteral("MediaBrowser Token=\"t\""), baseUrl,
                                  {}, {}, false);
    registerPlayerQmlTypes();
    LocalSchemeHandler::install(&app);
    DanmuManager *manager = DanmuManager::instance(&app);
    DanmuConfig config;   // danmaku on, the plug-in as the only source
    manager->setDanmuConfig(config);
    manager->settings()->setValue(QStringLiteral("lastDanmu"), QVariantMap{{QStringLiteral("type"), 1}});

    // The player has asked the server before (the playback information): its client is warm.
    bool warm = false;
    const auto warmUp = QObject::connect(Repository::instance()->embyClient(), &HttpClient::requestFinished,
                                         manager, [&warm] { warm = true; });
    Repository::instance()->embyClient()->get(baseUrl + QStringLiteral("/System/Info/Public"));
    waitFor([&warm] { return warm; }, 20000);
    QObject::disconnect(warmUp);

    // BENCH_NO_PAGE: the manager alone, to tell its part from the web engine's.
    const bool withPage = !qEnvironmentVariableIsSet("BENCH_NO_PAGE");
    QQuickView view;
    if (withPage) {
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1280, 720);
        view.setSource(QUrl::fromLocalFile(QStringLiteral(ZELVO_DANMU_VIEW_QML)));
        if (view.status() != QQuickView::Ready) {
            out() << "BENCH {\"ok\":false,\"why\":\"the danmaku view did not load\"}" << Qt::endl;
            return 1;
        }
        view.show();
        if (!waitFor([manager] { return manager->isJsInitialized(); }, 60000)) {
            out() << "BENCH {\"ok\":false,\"why\":\"the page never reported ready\"}" << Qt::endl;
            return 1;
        }
        QObject *webView = view.rootObject()->findChild<QObject *>(QStringLiteral("danmakuWebView"));
        if (!webView || !QMetaObject::invokeMethod(webView, "runJavaScript", Q_ARG(QString, QString::fromUtf8(kProbe)))
            || !waitFor([] { return g_page.probe; }, 20000)) {
            out() << "BENCH {\"ok\":false,\"why\":\"the probe did not reach the page\"}" << Qt::endl;
            return 1;
        }
    }

    MemorySampler sampler(clock);
    if (withPage)
        sampler.setRenderer(findRenderer());
    sampler.start();

    // The GUI thread's pulse: a precise 1 ms timer; a long gap between two ticks is a block.
    QList<qint64> ticks;
    ticks.reserve(200000);
    QTimer pulse;
    pulse.setTimerType(Qt::PreciseTimer);
    pulse.setInterval(1);
    QObject::connect(&pulse, &QTimer::timeout, [&ticks, &clock] { ticks.append(clock.nsecsElapsed() / 1000); });
    pulse.start();

    // The playback clock, as the session hands mpv's position to the manager.
    QElapsedTimer playing;
    QTimer playback;
    playback.setInterval(kClockStepMs);
    QObject::connect(&playback, &QTimer::timeout, manager,
                     [manager, &playing] { manager->setCurrentTime(kClockStartMs + int(playing.elapsed())); });
    playing.start();
    manager->setCurrentTime(kClockStartMs);
    emit manager->resume();
    playback.start();

    std::optional<qint64> requestAt, answerAt, loadAt;
    QString filePath;
    QObject::connect(Repository::instance()->embyClient(), &HttpClient::requestFinished, manager,
                     [&](const QString &, const HttpClient::HttpResponse &) {
                         if (!answerAt)
                             answerAt = clock.elapsed();
                     });
    QObject *webView = withPage ? view.rootObject()->findChild<QObject *>(QStringLiteral("danmakuWebView")) : nullptr;
    const auto runInPage = [webView](const QString &script) {
        if (webView)
            QMetaObject::invokeMethod(webView, "runJavaScript", Q_ARG(QString, script));
    };
    QObject::connect(manager, &DanmuManager::load, manager, [&](const QString &path) {
        if (path.isEmpty() || loadAt)
            return;
        loadAt = clock.elapsed();
        for (const DanmuTrack &t : manager->danmuTracks()) {
            if (t.selected)
                runInPage(QStringLiteral("benchExpect(%1)").arg(t.count));
        }
    });

    waitFor([] { return false; }, kQuietMs);
    Item item;
    item.Id = itemId;
    item.Name = QStringLiteral("Episode 1");
    MediaSource source;
    source.Id = QStringLiteral("ms1");
    source.Size = 1 << 30;
    source.RunTimeTicks = qint64(1440) * 10000000;
    const auto askHeap = [&runInPage, withPage](qsizetype have) {
        if (!withPage)
            return;
        runInPage(QStringLiteral("benchHeap()"));
        waitFor([have] { return g_page.jsHeap.size() > have; }, 10000);
    };
    askHeap(0);
    const double heapBefore = heapInUseMiB();
    requestAt = clock.elapsed();
    manager->initDanmu(baseUrl + QStringLiteral("/Videos/%1/stream").arg(itemId), item, source);

    const auto pageTime = [&](const std::optional<qint64> &epochMs) -> std::optional<qint64> {
        if (!withPage)
            return loadAt;
        if (!epochMs)
            return std::nullopt;
        return *epochMs - epochAtStart;
    };
    const bool shown = waitFor([&] {
        const std::optional<qint64> loaded = pageTime(g_page.loadedEpochMs);
        return pageTime(g_page.firstEpochMs) && loaded && clock.elapsed() > *loaded + kShowingMs;
    },
                               kRoundTimeoutMs);
    pulse.stop();
    playback.stop();
    const qint64 end = clock.elapsed();
    const double heapAfter = heapInUseMiB();
    askHeap(1);
    // What of the kept growth is freed memory the allocator holds on to: given back, the rest.
    malloc_trim(0);
    const double trimmedMiB = residentBytes(0) / 1048576.0;
    if (qEnvironmentVariableIsSet("BENCH_MALLOC_STATS"))
        malloc_stats();
    // What of the page's is garbage not collected yet.
    runInPage(QStringLiteral("gc()"));
    waitFor([] { return false; }, kAfterGcMs);
    sampler.stop();
    sampler.wait();
    if (!shown || !answerAt || !loadAt) {
        out() << "BENCH {\"ok\":false,\"why\":\"no comment on screen\"}" << Qt::endl;
        return 1;
    }
    const qint64 first = *pageTime(g_page.firstEpochMs);
    const qint64 loaded = *pageTime(g_page.loadedEpochMs);
    for (const DanmuTrack &t : manager->danmuTracks()) {
        if (t.selected)
            filePath = t.filePath;
    }

    // The longest gaps of the pulse: from the request until every comment is in the page (what the
    // loading costs), over the second before the request (the machine alone) and while the
    // comments run afterwards (what drawing them costs).
    // A gap counts when it overlaps the window; with cut, only its part from the window's start.
    const auto longestGaps = [&ticks](qint64 fromMs, qint64 toMs, bool cut = false) {
        QList<QPair<qint64, qint64>> gaps;   // (length us, start us)
        for (qsizetype i = 1; i < ticks.size(); ++i) {
            if (ticks.at(i) < fromMs * 1000 || ticks.at(i - 1) > toMs * 1000)
                continue;
            const qint64 start = cut ? qMax(ticks.at(i - 1), fromMs * 1000) : ticks.at(i - 1);
            gaps.append({ticks.at(i) - start, start});
        }
        std::sort(gaps.begin(), gaps.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        return gaps.mid(0, 5);
    };
    const auto busy = longestGaps(*requestAt, loaded);
    const auto toFirst = longestGaps(*requestAt, first);
    const auto afterAnswer = longestGaps(*answerAt, loaded, true);
    const auto idle = longestGaps(*requestAt - 1000, *requestAt);
    const auto showing = longestGaps(loaded + 1000, loaded + kShowingMs);

    const QList<Sample> samples = sampler.samples();
    const auto memory = [&samples](qint64 fromMs, qint64 toMs, bool page, bool peak) {
        QList<qint64> values;
        for (const Sample &s : samples) {
            const qint64 v = page ? s.page : s.player;
            if (s.atMs >= fromMs && s.atMs <= toMs && v >= 0)
                values.append(v);
        }
        if (values.isEmpty())
            return -1.0;
        return peak ? double(*std::max_element(values.cbegin(), values.cend())) : medianOf(values);
    };
    const auto growth = [&](bool page, bool peak) {
        const double base = memory(*requestAt - 1000, *requestAt, page, false);
        const double after = peak ? memory(*requestAt, end, page, true) : memory(end - 500, end, page, false);
        return (after - base) / (1024.0 * 1024.0);
    };
    const double pageAfterGc = (memory(end + kAfterGcMs - 300, end + kAfterGcMs, true, false)
                                - memory(*requestAt - 1000, *requestAt, true, false))
        / (1024.0 * 1024.0);

    qint64 pageLongest = 0;
    for (const auto &[startEpoch, duration] : std::as_const(g_page.longTasks)) {
        if (startEpoch - epochAtStart >= *requestAt)
            pageLongest = qMax(pageLongest, duration);
    }

    // The floor: the comment file's bytes written anew.
    QFile written(filePath);
    const QByteArray bytes = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    QElapsedTimer writing;
    writing.start();
    QFile copy(dir.filePath(QStringLiteral("floor.xml")));
    if (copy.open(QIODevice::WriteOnly)) {
        copy.write(bytes);
        copy.flush();
        copy.close();
    }
    const double floorMs = writing.nsecsElapsed() / 1e6;

    QJsonArray gapList;
    for (const auto &[length, start] : busy)
        gapList.append(QJsonArray{double(length) / 1000.0, double(start) / 1000.0 - double(*answerAt)});
    const QJsonObject figures{
        {"ok", true},
        {"guiBlockMs", busy.isEmpty() ? -1.0 : busy.first().first / 1000.0},
        {"guiIdleMs", idle.isEmpty() ? -1.0 : idle.first().first / 1000.0},
        {"guiFirstMs", toFirst.isEmpty() ? -1.0 : toFirst.first().first / 1000.0},
        {"guiAfterAnswerMs", afterAnswer.isEmpty() ? -1.0 : afterAnswer.first().first / 1000.0},
        {"guiShowingMs", showing.isEmpty() ? -1.0 : showing.first().first / 1000.0},
        {"loadedMs", double(loaded - *answerAt)},
        {"pageAfterGcMiB", pageAfterGc},
        {"answerMs", double(*answerAt - *requestAt)},
        {"convertMs", double(*loadAt - *answerAt)},
        {"firstMs", double(first - *answerAt)},
        {"pageLongTaskMs", double(pageLongest)},
        {"playerPeakMiB", growth(false, true)},
        {"playerKeptMiB", growth(false, false)},
        {"pagePeakMiB", growth(true, true)},
        {"pageKeptMiB", growth(true, false)},
        {"heapKeptMiB", heapAfter - heapBefore},
        {"trimmedKeptMiB", trimmedMiB - memory(*requestAt - 1000, *requestAt, false, false) / 1048576.0},
        {"jsHeapKeptMiB", g_page.jsHeap.size() > 1 ? (g_page.jsHeap.at(1) - g_page.jsHeap.at(0)) / 1048576.0 : -1.0},
        {"fileBytes", double(bytes.size())},
        {"floorMs", floorMs},
        {"gaps", gapList},
    };
    out() << "BENCH " << QJsonDocument(figures).toJson(QJsonDocument::Compact) << Qt::endl;
    return 0;
}

// ---- the driver ------------------------------------------------------------------------------------

struct Figure
{
    const char *key;
    const char *label;
};

const Figure kFigures[] = {
    {"guiBlockMs", "gui block ms"},
    {"guiFirstMs", "gui block to first ms"},
    {"guiAfterAnswerMs", "gui block after the answer ms"},
    {"guiIdleMs", "gui idle ms"},
    {"guiShowingMs", "gui showing ms"},
    {"convertMs", "convert ms"},
    {"firstMs", "first ms"},
    {"loadedMs", "all in ms"},
    {"pageLongTaskMs", "page long task ms"},
    {"playerPeakMiB", "player peak MiB"},
    {"playerKeptMiB", "player kept MiB"},
    {"pagePeakMiB", "page peak MiB"},
    {"pageKeptMiB", "page kept MiB"},
    {"pageAfterGcMiB", "page after gc MiB"},
    {"heapKeptMiB", "player heap kept MiB"},
    {"trimmedKeptMiB", "player kept after trim MiB"},
    {"jsHeapKeptMiB", "page JS heap kept MiB"},
    {"floorMs", "floor ms"},
};

std::optional<QJsonObject> startRound(const QString &program, const QString &baseUrl, const QString &itemId)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    // The page's JavaScript heap to the byte, not in Chromium's coarse steps, and a garbage
    // collection the bench may ask for.
    if (!env.contains(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")))
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--enable-precise-memory-info --js-flags=--expose-gc"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {QStringLiteral("--round"), baseUrl, itemId});
    QByteArray output;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::readyRead, &loop, [&] { output += process.readAll(); });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kRoundTimeoutMs + 60000, &loop, &QEventLoop::quit);
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    output += process.readAll();
    static const bool verbose = qEnvironmentVariableIsSet("BENCH_VERBOSE");
    for (const QByteArray &line : output.split('\n')) {
        if (verbose)
            out() << "    | " << line << Qt::endl;
        if (line.startsWith("BENCH ")) {
            const QJsonObject figures = QJsonDocument::fromJson(line.mid(6)).object();
            if (figures.value(QStringLiteral("ok")).toBool())
                return figures;
        }
    }
    return std::nullopt;
}

QString spread(const QList<double> &values)
{
    if (values.isEmpty())
        return QStringLiteral("-");
    QList<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const qsizetype n = sorted.size();
    const double median = n % 2 ? sorted.at(n / 2) : (sorted.at(n / 2 - 1) + sorted.at(n / 2)) / 2.0;
    return QStringLiteral("%1 [%2-%3]")
        .arg(QString::number(median, 'f', 1), QString::number(sorted.first(), 'f', 1),
             QString::number(sorted.last(), 'f', 1));
}

// What the comments beyond the control's cost: a round's kept memory less the control round's.
const char *const kBeyondControl[] = {"playerKeptMiB", "pageKeptMiB", "pageAfterGcMiB"};

int drive(int rounds, int comments)
{
    const DanmakuAnswers answers = makeDanmakuAnswers(comments, kClockStartMs);
    FakeHttpServer server;
    if (!server.listen())
        return 1;
    server.on("GET", "/emby/api/danmu/episode1", FakeResponse::json(answers.full));
    server.on("GET", "/emby/api/danmu/control1", FakeResponse::json(answers.near));
    const QString baseUrl = server.baseUrl().toString();
    const bool verbose = qEnvironmentVariableIsSet("BENCH_VERBOSE");

    QStringList builds = qEnvironmentVariable("BENCH_DANMAKU").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (builds.isEmpty())
        builds << QCoreApplication::applicationFilePath();
    out() << "load average at start: " << loadAverage() << Qt::endl;
    out() << comments << " comments, answer " << answers.full.size() << " bytes; control " << answers.nearCount
          << " comments (those of 9:50 to 11:00), answer " << answers.near.size() << " bytes" << Qt::endl;
    for (int k = 0; k < builds.size(); ++k)
        out() << "build " << char('A' + k) << ": " << builds.at(k) << Qt::endl;

    QList<QMap<QString, QList<double>>> results(builds.size());
    QList<double> fileBytes;
    for (int round = 1; round <= rounds; ++round) {
        out() << "round " << round << " (load " << loadAverage() << ")" << Qt::endl;
        for (int k = 0; k < builds.size(); ++k) {
            const std::optional<QJsonObject> figures = startRound(builds.at(k), baseUrl, QStringLiteral("episode1"));
            const std::optional<QJsonObject> control = startRound(builds.at(k), baseUrl, QStringLiteral("control1"));
            out() << "  " << char('A' + k) << ":";
            if (!figures || !control) {
                out() << " failed" << Qt::endl;
                continue;
            }
            for (const Figure &f : kFigures) {
                const double v = figures->value(QLatin1String(f.key)).toDouble();
                results[k][QLatin1String(f.key)].append(v);
                out() << " " << f.label << " " << QString::number(v, 'f', 1) << ";";
            }
            out() << Qt::endl
                  << "     beyond the control (MiB):";
            for (const char *key : kBeyondControl) {
                const double v = figures->value(QLatin1String(key)).toDouble() - control->value(QLatin1String(key)).toDouble();
                results[k][QStringLiteral("beyond ") + QLatin1String(key)].append(v);
                out() << " " << key << " " << QString::number(v, 'f', 1) << ";";
            }
            fileBytes.append(figures->value(QStringLiteral("fileBytes")).toDouble());
            out() << Qt::endl;
            if (verbose)
                out() << "     longest gaps (ms, at ms after the answer): "
                      << QJsonDocument(figures->value(QStringLiteral("gaps")).toArray()).toJson(QJsonDocument::Compact)
                      << Qt::endl;
        }
    }
    out() << "load average at the end: " << loadAverage() << Qt::endl;
    const double file = fileBytes.isEmpty() ? 0 : fileBytes.first();
    out() << "comment file " << qint64(file) << " bytes (" << QString::number(file / 1048576.0, 'f', 2)
          << " MiB); goals: gui block <= 50 ms, memory growth <= " << QString::number(2 * file / 1048576.0, 'f', 2)
          << " MiB" << Qt::endl;
    out() << "median [min-max] of the rounds:" << Qt::endl;
    for (int k = 0; k < builds.size(); ++k) {
        out() << "build " << char('A' + k) << " (" << results[k].value(QStringLiteral("firstMs")).size() << " of "
              << rounds << " rounds)" << Qt::endl;
        for (const Figure &f : kFigures)
            out() << "  " << f.label << ": " << spread(results[k].value(QLatin1String(f.key))) << Qt::endl;
        for (const char *key : kBeyondControl)
            out() << "  beyond the control, " << key << ": "
                  << spread(results[k].value(QStringLiteral("beyond ") + QLatin1String(key))) << Qt::endl;
    }
    // Same-run ratios of each build to the first, round by round.
    for (int k = 1; k < builds.size(); ++k) {
        out() << "build " << char('A' + k) << " / build A, median [min-max] of the rounds' ratios:" << Qt::endl;
        for (const char *key : {"guiBlockMs", "guiAfterAnswerMs", "convertMs", "firstMs"}) {
            const QList<double> a = results[0].value(QLatin1String(key));
            const QList<double> b = results[k].value(QLatin1String(key));
            QList<double> ratios;
            for (qsizetype i = 0; i < qMin(a.size(), b.size()); ++i) {
                if (a.at(i) > 0)
                    ratios.append(b.at(i) / a.at(i));
            }
            out() << "  " << key << ": " << spread(ratios) << Qt::endl;
        }
    }
    return 0;
}

}   // namespace

int main(int argc, char *argv[])
{
    if (argc >= 4 && QByteArray(argv[1]) == "--round")
        return runRound(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    // A connection to the X server held for the whole run, so that no round waits for a reset.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? qMax(1, args.at(1).toInt()) : 5;
    const int comments = args.size() > 2 ? qMax(1, args.at(2).toInt()) : kDefaultComments;
    return drive(rounds, comments);
}
