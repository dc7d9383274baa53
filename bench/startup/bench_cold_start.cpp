// Cold start to the first painted frame, each start a fresh process, measured by the parent from
// the process start to the child's reports:
//   home   the host's own start path (HostApplication loading libapp.so from the data folder) in a
//          home holding one stored server, to the end of the first frame whose scene was taken
//          while the home page showed that server's rows, to the end of the first frame taken
//          while every picture in view had come (each has begun its 100 ms fade-in: "loaded"), and
//          on to the end of the first frame taken while every picture in view was fully faded in
//          (and, on the way, the first frame taken while the shell was shown, whatever its page
//          showed);
//   bare   a QApplication with a Qt Quick window showing one QML rectangle, to its first frame.
// Both run alternately in the same run (one warm-up each, then `ZELVO_BENCH_ROUNDS`, default 7);
// the medians and the ratio home / bare are printed. Run under the same display as the program
// (Xvfb: `xvfb-run -a bench-bin/bench_cold_start`). The stored server points at a loopback fake
// server held by the parent, which answers the start-up's login check and the home page's calls
// with rows and pictures (bench_home.h). A start that never shows the home page with its rows and
// its pictures fails the bench, saying what it showed. The warm-up start fills the picture cache,
// as a user's earlier starts have: the timed starts read the pictures from it.
//
// To compare two builds in one run (the figures move with the machine's load, so runs apart tell
// little): ZELVO_BENCH_OTHER_DATA_DIR names the data folder of another build (its libapp.so and
// data), whose shell then starts in turn with the others (the two shells take turns at going first)
// and gets its own median and ratio.
// To look at what was timed: ZELVO_BENCH_SCREENSHOTS=<folder> keeps each build's last home with
// its pictures (home-this.png, home-other.png; the times leave the grab out, the CPU times do not),
// ZELVO_BENCH_THEME=light the home in the light theme;
// ZELVO_BENCH_ROUNDS=0 runs the warm-up starts alone.
#include "host_application.h"

#include "../bench_home.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr const char *kModeVariable = "ZELVO_BENCH_MODE";
constexpr const char *kDataDirVariable = "ZELVO_BENCH_DATA_DIR";
constexpr const char *kOtherDataDirVariable = "ZELVO_BENCH_OTHER_DATA_DIR";

// With ZELVO_BENCH_CHILD_STDERR set, a child's milestones on its error output, in milliseconds since
// its process started (give QT_MESSAGE_PATTERN a "%{time process}" to place the program's own
// messages beside them: that clock starts at the first message, the child's "main" line).
qint64 g_processStart = 0;
void mark(const char *what)
{
    if (!qEnvironmentVariableIsSet("ZELVO_BENCH_CHILD_STDERR"))
        return;
    if (!g_processStart) {
        // The process's start time in clock ticks since boot (field 22 of /proc/self/stat).
        QFile stat(QStringLiteral("/proc/self/stat"));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 19)
                g_processStart = fields.at(19).toLongLong() * 1000 / sysconf(_SC_CLK_TCK);
        }
    }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const qint64 ms = qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000 - g_processStart;
    qDebug("[bench] %lld ms since the process start: %s", ms, what);
}

// With ZELVO_BENCH_THREADS set (and ZELVO_BENCH_CHILD_STDERR), each thread's processor time so far
// at a milestone, summed by thread name, on the error output: where the start's work went (and how
// long the GUI thread was runnable but waited for a core).
void threadTimes(const char *what)
{
    if (!qEnvironmentVariableIsSet("ZELVO_BENCH_THREADS") || !qEnvironmentVariableIsSet("ZELVO_BENCH_CHILD_STDERR"))
        return;
    QMap<QByteArray, double> byName;
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        QFile sched(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (!comm.open(QIODevice::ReadOnly) || !sched.open(QIODevice::ReadOnly))
            continue;
        QByteArray name = comm.readAll().trimmed();
        // Numbered threads of one kind (llvmpipe-0, ...) together.
        while (!name.isEmpty() && (std::isdigit(static_cast<unsigned char>(name.back())) || name.back() == '-'))
            name.chop(1);
        if (tid.toLongLong() == getpid())
            name = "(GUI thread)";
        const QList<QByteArray> fields = sched.readAll().split(' ');
        const double ms = fields.value(0).toDouble() / 1e6;
        byName[name] += ms;
        total += ms;
        // The GUI thread's time spent runnable but waiting for a core.
        if (tid.toLongLong() == getpid())
            byName["(GUI thread waiting for a core)"] += fields.value(1).toDouble() / 1e6;
    }
    QByteArray line;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        line += ' ' + it.key() + '=' + QByteArray::number(it.value(), 'f', 1);
    qDebug("[bench] threads at %s: total %.1f ms;%s", what, total, line.constData());
}

constexpr const char *kEndNormallyVariable = "ZELVO_BENCH_END_NORMALLY";

// Reports and ends at once: the figure is the start, not the shut-down. The CPU time of all the
// process's threads so far goes before the line ("cpu <ms>", then "faults <pages first touched>"):
// the work done, which the machine's
// load moves far less than the time. A warm-up start (ZELVO_BENCH_END_NORMALLY) ends as a user's
// program does instead, so that what it leaves for the next start is what an earlier start of a
// user leaves: ended at once, it lost what is written at the end or still queued for writing (the
// picture cache's index, written up to 200 ms after a picture, and the shader caches' entries),
// and the first timed starts fetched pictures again. Called once; later calls do nothing.
void report(const char *line)
{
    static std::atomic<bool> reported = false;
    if (reported.exchange(true))
        return;
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    std::fprintf(stdout, "cpu %.1f\n", double(cpu.tv_sec) * 1000 + double(cpu.tv_nsec) / 1e6);
    // Pages first touched (minor faults), all threads: each new page of memory costs one.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stdout, "faults %ld\n", usage.ru_minflt);
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (!qEnvironmentVariableIsSet(kEndNormallyVariable))
        std::_Exit(0);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

bool shellShown(QQuickWindow *window)
{
    QQuickItem *shell = window ? window->contentItem()->findChild<QQuickItem *>(QStringLiteral("myHomePage")) : nullptr;
    return shell && shell->isVisible();
}

// Child: the host's start; reports the first frame taken while the shell was shown ("shell"), the
// first taken while the home page showed its rows ("rows"), the first taken while every picture in
// view had come besides ("loaded") and the first taken while every one was fully faded in
// ("painted"), or what it showed instead when they have not come 30 s after the shell ("no rows:
// ...").
int runHost(int argc, char **argv)
{
    mark("main");
    QApplication application(argc, argv);
    mark("application made");
    QCoreApplication::setOrganizationName(QStringLiteral("com.ferrow"));
    QCoreApplication::setApplicationName(QStringLiteral("Zelvo"));
    const QString dataDir = qEnvironmentVariableIsSet(kDataDirVariable) ? qEnvironmentVariable(kDataDirVariable)
                                                                        : QStringLiteral(ZELVO_DATA_DIR);
    zelvo::host::HostApplication host({}, dataDir);
    QTimer::singleShot(0, &host, [&host] {
        // Named apart, so that a run's passed-through marks tell the two builds' starts apart.
        mark(qEnvironmentVariableIsSet(kDataDirVariable) ? "host starts (the other build)" : "host starts");
        host.start();
    });
    QTimer watch;
    watch.setInterval(1);
    bool connected = false;
    // A frame counts once its scene was taken from the items while they showed what is awaited:
    // read at the end of each synchronisation, when the items stand still (this thread waits for it).
    enum Seen { nothing,
                shell,
                home,
                loaded,
                pictures };
    auto synced = std::make_shared<std::atomic<int>>(nothing);
    auto reported = std::make_shared<std::atomic<int>>(nothing);
    QObject::connect(&watch, &QTimer::timeout, &host, [&host, &connected, synced, reported] {
        QQuickWindow *window = host.window();
        if (!window || connected)
            return;
        connected = true;
        QObject::connect(
            window, &QQuickWindow::afterSynchronizing, window, [window, synced] {
                if (*synced == pictures)
                    return;
                if (bench_home::benchHomeShown(window).complete()) {
                    const bench_home::BenchPictures shown = bench_home::benchPicturesShown(window);
                    *synced = shown.complete() ? pictures : std::max<int>(*synced, shown.allLoaded() ? loaded : home);
                } else if (*synced == nothing && shellShown(window)) {
                    *synced = shell;
                    // What of the home the first frame with the shell held (seen with ZELVO_BENCH_CHILD_STDERR).
                    qDebug("[bench] the first frame with the shell of %s: %s", qgetenv(kDataDirVariable).constData(),
                           bench_home::benchHomeShown(window).describe().constData());
                }
            },
            Qt::DirectConnection);
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window, [window, synced, reported] {
                const int seen = *synced;
                if (seen >= shell && *reported < shell) {
                    *reported = shell;
                    mark("shell painted");
                    std::fputs("shell\n", stdout);
                    std::fflush(stdout);
                }
                if (seen >= home && *reported < home) {
                    *reported = home;
                    mark("home painted");
                    threadTimes("home painted");
                    std::fputs("rows\n", stdout);
                    std::fflush(stdout);
                }
                if (seen >= loaded && *reported < loaded) {
                    *reported = loaded;
                    mark("pictures loaded");
                    std::fputs("loaded\n", stdout);
                    std::fflush(stdout);
                }
                if (seen == pictures && *reported < pictures) {
                    *reported = pictures;
                    mark("pictures painted");
                    // A picture of what was shown, taken on the GUI thread before the report; the
                    // frame's time goes first ("faded"), so that the figure leaves the grab out.
                    const QString shot = qEnvironmentVariable("ZELVO_BENCH_SCREENSHOT");
                    if (shot.isEmpty()) {
                        report("painted");
                        return;
                    }
                    std::fputs("faded\n", stdout);
                    std::fflush(stdout);
                    QMetaObject::invokeMethod(window, [window, shot] {
                        window->grabWindow().save(shot);
                        report("painted");
                    });
                }
            },
            Qt::DirectConnection);
        // A home that shows no rows fails the bench, saying what it showed.
        QTimer::singleShot(30000, window, [window] {
            const QByteArray line = "no rows: " + bench_home::benchHomeShown(window).describe() + "; "
                + bench_home::benchPicturesShown(window).describe();
            report(line.constData());
        });
    });
    watch.start();
    return application.exec();
}

int runBare(int argc, char **argv)
{
    mark("main");
    QApplication application(argc, argv);
    mark("application made");
    QQuickWindow window;
    QQmlEngine engine;
    if (!bench_home::fillBareWindow(window, engine))
        return 2;
    QObject::connect(
        &window, &QQuickWindow::sceneGraphInitialized, &window, [] { mark("scene graph initialised"); },
        Qt::DirectConnection);
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window, [] {
            mark("bare painted");
            threadTimes("bare painted");
            report("painted");
        },
        Qt::DirectConnection);
    mark("window made");
    window.show();
    return application.exec();
}

// Parent: one child start, in milliseconds to its lines "shell", "rows", "loaded" and "painted" (-1
// when it gave none in 60 s); `failure` holds any other line the child ended with.
struct Start
{
    double shell = -1;
    double rows = -1;
    double loaded = -1;
    double painted = -1;
    double cpu = -1;      // CPU time of the child's threads to its report
    double faults = -1;   // minor page faults of the child's threads to its report
    QByteArray failure;
};

// A warm-up start (`warmUp`) ends as a user's program does, once it has reported (see report()).
Start startOnce(const QString &mode, const QString &home, const QString &dataDir = {}, bool warmUp = false)
{
    QProcess child;
    QProcessEnvironment env = bench_home::benchChildEnvironment(home);
    env.insert(QString::fromLatin1(kModeVariable), mode);
    if (warmUp)
        env.insert(QString::fromLatin1(kEndNormallyVariable), QStringLiteral("1"));
    if (!dataDir.isEmpty())
        env.insert(QString::fromLatin1(kDataDirVariable), dataDir);
    // ZELVO_BENCH_SCREENSHOTS=<folder>: each shell's last picture there, by build ("this", "other").
    const QString shots = qEnvironmentVariable("ZELVO_BENCH_SCREENSHOTS");
    if (!shots.isEmpty() && mode == QLatin1String("shell"))
        env.insert(QStringLiteral("ZELVO_BENCH_SCREENSHOT"),
                   shots + (dataDir.isEmpty() ? QStringLiteral("/home-this.png") : QStringLiteral("/home-other.png")));
    child.setProcessEnvironment(env);
    // ZELVO_BENCH_CHILD_STDERR=1: the children's messages (e.g. the start-up steps' times) pass through.
    child.setProcessChannelMode(qEnvironmentVariableIsSet("ZELVO_BENCH_CHILD_STDERR") ? QProcess::ForwardedErrorChannel
                                                                                      : QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {});
    QByteArray out;
    Start start;
    double faded = -1;   // the frame's time when a screenshot follows it
    while (clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        child.waitForReadyRead(20);
        out += child.readAllStandardOutput();
        const double now = double(clock.nsecsElapsed()) / 1e6;
        if (start.shell < 0 && out.contains("shell\n"))
            start.shell = now;
        if (start.rows < 0 && out.contains("rows\n"))
            start.rows = now;
        if (start.loaded < 0 && out.contains("loaded\n"))
            start.loaded = now;
        if (faded < 0 && out.contains("faded\n"))
            faded = now;
        if (out.contains("no rows:")) {
            start.failure = out.trimmed();
            break;
        }
        if (out.contains("painted")) {
            start.painted = faded >= 0 ? faded : now;
            static const QRegularExpression cpu(QStringLiteral("cpu ([0-9.]+)\n"));
            if (const QRegularExpressionMatch m = cpu.match(QString::fromLatin1(out)); m.hasMatch())
                start.cpu = m.captured(1).toDouble();
            static const QRegularExpression faults(QStringLiteral("faults ([0-9]+)\n"));
            if (const QRegularExpressionMatch m = faults.match(QString::fromLatin1(out)); m.hasMatch())
                start.faults = m.captured(1).toDouble();
            break;
        }
        if (child.state() == QProcess::NotRunning) {
            child.waitForFinished(1000);
            out += child.readAllStandardOutput();
            start.failure = out.trimmed().isEmpty() ? QByteArray("ended without a report") : out.trimmed();
            break;
        }
    }
    if (warmUp && start.painted >= 0 && !child.waitForFinished(30000))
        std::fprintf(stderr, "a warm-up %s start did not end within 30 s of its report\n", qPrintable(mode));
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(5000);
    }
    const QByteArray errors = child.readAllStandardError();
    // A start whose screens printed QML warnings fails too: a screen that refused its data is not
    // the start users get, however fast (a bench that carried its own copy of the program's
    // libraries made every favourites section refuse its list, and the home still painted).
    if (start.painted >= 0 && QRegularExpression(QStringLiteral("\\.qml:\\d+")).match(QString::fromUtf8(errors)).hasMatch()) {
        start.painted = -1;
        start.failure = "QML warnings";
    }
    if (start.painted < 0) {
        if (start.failure.isEmpty())
            start.failure = "no report in 60 s";
        std::fprintf(stderr, "%s start failed (%s):\n%s\n", qPrintable(mode), start.failure.constData(), errors.constData());
    }
    return start;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().split(' ').mid(0, 3).join(' ')) : QString();
}

}   // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = qgetenv(kModeVariable);
    if (mode == "shell")
        return runHost(argc, argv);
    if (mode == "bare")
        return runBare(argc, argv);

    // A connection to the X server held for the whole run: a server started without -noreset
    // (xvfb-run's default) resets whenever its last client has left, and each child's first
    // connection would wait for that reset (about 90 ms in every start, bare or not, which made
    // the ratio look better than on a desktop, whose server never resets).
    QGuiApplication application(argc, argv);
    FakeHttpServer fake;
    if (!fake.listen())
        return 1;
    // Pictures at the size the program asks, as a real server sends them.
    bench_home::serveBenchHome(fake, true);
    QTemporaryDir shellHome;
    QTemporaryDir bareHome;
    if (!bench_home::seedBenchHome(shellHome.path(), fake.baseUrl()))
        return 1;
    // ZELVO_BENCH_THEME=light|dark|system: the theme stored in the home (the program's default: dark).
    if (!bench_home::storeBenchTheme(shellHome.path()))
        return 1;
    const int rounds = qEnvironmentVariableIsSet("ZELVO_BENCH_ROUNDS") ? qEnvironmentVariableIntValue("ZELVO_BENCH_ROUNDS") : 7;
    // Warm-up: disk and font caches; the first start also fills the home's response and picture
    // caches and the shader caches, as a user's earlier starts have, and ends as they did.
    const QString otherDataDir = qEnvironmentVariable(kOtherDataDirVariable);
    if (startOnce(QStringLiteral("bare"), bareHome.path(), {}, true).painted < 0
        || startOnce(QStringLiteral("shell"), shellHome.path(), {}, true).painted < 0
        || (!otherDataDir.isEmpty() && startOnce(QStringLiteral("shell"), shellHome.path(), otherDataDir, true).painted < 0))
        return 1;
    QList<double> bare;
    QList<double> bareCpu;
    QList<double> bareFaults;
    QList<Start> home;
    QList<Start> other;
    for (int i = 0; i < rounds; ++i) {
        const Start b = startOnce(QStringLiteral("bare"), bareHome.path());
        bare << b.painted;
        bareCpu << b.cpu;
        bareFaults << b.faults;
        // With two builds, the one started second in a round comes right after the other's start
        // has ended: the builds take turns at going first, so that whatever that costs is not
        // credited to one of them.
        if (otherDataDir.isEmpty() || i % 2 == 0) {
            home << startOnce(QStringLiteral("shell"), shellHome.path());
            if (!otherDataDir.isEmpty())
                other << startOnce(QStringLiteral("shell"), shellHome.path(), otherDataDir);
        } else {
            other << startOnce(QStringLiteral("shell"), shellHome.path(), otherDataDir);
            home << startOnce(QStringLiteral("shell"), shellHome.path());
        }
    }
    const auto failed = [](const QList<Start> &starts) {
        return std::any_of(starts.cbegin(), starts.cend(), [](const Start &s) { return s.painted < 0; });
    };
    if (bare.contains(-1) || failed(home) || failed(other))
        return 1;
    struct Medians
    {
        double shell, rows, loaded, pictures;
    };
    const auto medians = [](const QList<Start> &starts) {
        QList<double> shells;
        QList<double> rows;
        QList<double> loaded;
        QList<double> painted;
        for (const Start &s : starts) {
            shells << s.shell;
            rows << s.rows;
            loaded << (s.loaded < 0 ? s.painted : s.loaded);
            painted << s.painted;
        }
        return Medians{median(shells), median(rows), median(loaded), median(painted)};
    };
    const auto roundRatios = [&bare, rounds](const QList<Start> &starts, double Start::*field) {
        QList<double> ratios;
        for (int i = 0; i < rounds; ++i)
            ratios << starts.at(i).*field / bare.at(i);
        std::sort(ratios.begin(), ratios.end());
        QByteArray line;
        for (double r : std::as_const(ratios))
            line += ' ' + QByteArray::number(r, 'f', 2);
        return line;
    };
    const double b = median(bare);
    const Medians m = medians(home);
    std::printf("cold start to the first painted frame, median of %d (load %s)\n", rounds, qPrintable(loadAverage()));
    std::printf("  bare Qt Quick window: %8.1f ms (CPU %.1f ms, %.0f pages first touched)\n", b, median(bareCpu),
                median(bareFaults));
    std::printf("  Zelvo Kivra, one stored server: shell %8.1f ms, home with its rows %8.1f ms, every picture in view come %8.1f ms, "
                "and faded in %8.1f ms\n",
                m.shell, m.rows, m.loaded, m.pictures);
    std::printf("  ratio rows / bare: %.2f (goal <= 1.5); pictures / bare: %.2f (goal <= 2), at their fade's start %.2f; shell / bare: %.2f\n",
                m.rows / b, m.pictures / b, m.loaded / b, m.shell / b);
    std::printf("  ratios of the rounds, rows / bare:%s\n", roundRatios(home, &Start::rows).constData());
    std::printf("  ratios of the rounds, pictures / bare:%s\n", roundRatios(home, &Start::painted).constData());
    // The pictures' own way, from the rows' frame: less moved by the machine's load than the whole start.
    const auto afterRows = [](const QList<Start> &starts) {
        QList<double> come;
        QList<double> shown;
        for (const Start &s : starts) {
            come << s.loaded - s.rows;
            shown << s.painted - s.rows;
        }
        return std::make_pair(median(come), median(shown));
    };
    const auto cpuOf = [](const QList<Start> &starts) {
        QList<double> cpu;
        for (const Start &s : starts)
            cpu << s.cpu;
        return median(cpu);
    };
    const auto faultsOf = [](const QList<Start> &starts) {
        QList<double> faults;
        for (const Start &s : starts)
            faults << s.faults;
        return median(faults);
    };
    std::printf("  CPU to every picture faded in, all threads, median: %.1f ms (%.2f of the bare window's), "
                "%.0f pages first touched (%.2f of the bare window's)\n",
                cpuOf(home), cpuOf(home) / median(bareCpu), faultsOf(home), faultsOf(home) / median(bareFaults));
    const auto [come, shown] = afterRows(home);
    std::printf("  after the rows' frame, median of the starts: every picture come %+.1f ms, faded in %+.1f ms\n", come, shown);
    if (!other.isEmpty()) {
        const Medians o = medians(other);
        std::printf("  the other build (%s): shell %8.1f ms, rows %8.1f ms, pictures come %8.1f ms, faded in %8.1f ms, ratios rows / bare %.2f, "
                    "pictures / bare %.2f, at their fade's start %.2f\n",
                    qPrintable(otherDataDir), o.shell, o.rows, o.loaded, o.pictures, o.rows / b, o.pictures / b, o.loaded / b);
        std::printf("  the other build's ratios of the rounds, pictures / bare:%s\n", roundRatios(other, &Start::painted).constData());
        const auto [otherCome, otherShown] = afterRows(other);
        std::printf("  the other build's CPU to every picture faded in: %.1f ms, %.0f pages first touched\n", cpuOf(other),
                    faultsOf(other));
        std::printf("  the other build after the rows' frame: every picture come %+.1f ms, faded in %+.1f ms\n", otherCome, otherShown);
        // Paired by round, which takes out most of what the machine's load does to both.
        const auto pairedDifference = [&home, &other, rounds](double Start::*field) {
            QList<double> differences;
            for (int i = 0; i < rounds; ++i)
                differences << home.at(i).*field - other.at(i).*field;
            return median(differences);
        };
        std::printf("  this build minus the other, median of the rounds' differences: rows %+.1f ms, pictures come %+.1f ms, "
                    "faded in %+.1f ms\n",
                    pairedDifference(&Start::rows), pairedDifference(&Start::loaded), pairedDifference(&Start::painted));
        // What going second costs, whichever build it was: the rounds' differences with the sign
        // of the order taken out.
        QList<double> second;
        for (int i = 0; i < rounds; ++i)
            second << (i % 2 == 0 ? 1 : -1) * (other.at(i).rows - home.at(i).rows);
        std::printf("  the shell started second minus the one started first, median of the rounds: rows %+.1f ms\n",
                    median(second));
    }
    return 0;
}
