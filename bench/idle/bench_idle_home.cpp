// What an idle home page costs: `Zelvo Kivra` (the host's own start path, libapp.so from the data
// folder) left on its home page, against a bare Qt Quick window left alone, each a fresh process
// measuring itself over `ZELVO_BENCH_SECONDS` (default 60) once it is settled:
//   bare       a window showing one QML rectangle;
//   shown      the home page of one stored server with its rows and carousel (bench_home.h), the
//              window in front;
//   minimised  the same window minimised;
//   covered    the same window under another window that hides it whole.
// Each prints the processor time its threads used (user and system, as a share of one core) and
// the frames drawn, split into those drawn while the carousel was between two pages (its step)
// and the others. `ZELVO_BENCH_ROUNDS` rounds (default 3) of the four, medians and the range of
// the rounds. `ZELVO_BENCH_OTHER_DATA_DIR` adds another build's home (its libapp.so) in the same
// rounds; `ZELVO_BENCH_MODES` (e.g. "bare,shown") runs only those; `ZELVO_BENCH_CHILD_STDERR=1`
// passes the children's messages through. Run under xvfb-run like the program.
#include "host_application.h"

#include "../bench_home.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>

#include <sys/resource.h>

namespace {

constexpr const char *kModeVariable = "ZELVO_BENCH_MODE";
constexpr const char *kServerVariable = "ZELVO_BENCH_SERVER";
constexpr const char *kDataDirVariable = "ZELVO_BENCH_DATA_DIR";

int seconds()
{
    return qEnvironmentVariableIsSet("ZELVO_BENCH_SECONDS") ? qEnvironmentVariableIntValue("ZELVO_BENCH_SECONDS") : 60;
}

double processorMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// Counts the window's frames, split by whether the carousel (if any) stood between two pages when
// the frame's scene was taken, and after `settleMs` measures for seconds(): then prints
// "idle <processor ms> <frames> <frames of steps> <seconds>" and ends.
class IdleMeter : public QObject
{
public:
    IdleMeter(QQuickWindow *window, int settleMs, std::function<void()> beforeMeasuring)
    {
        struct Counts
        {
            std::atomic<bool> stepping{false};
            std::atomic<bool> counting{false};
            std::atomic<int> frames{0};
            std::atomic<int> stepFrames{0};
        };
        auto counts = std::make_shared<Counts>();
        connect(
            window, &QQuickWindow::afterSynchronizing, window, [window, counts] {
                QQuickItem *carousel = bench_home::findShown(window->contentItem(), QStringLiteral("homeRecommend"));
                const double position = carousel ? carousel->property("position").toDouble() : 0;
                counts->stepping = position != std::floor(position);
            },
            Qt::DirectConnection);
        connect(
            window, &QQuickWindow::frameSwapped, window, [counts] {
                if (!counts->counting)
                    return;
                ++counts->frames;
                if (counts->stepping)
                    ++counts->stepFrames;
            },
            Qt::DirectConnection);
        QTimer::singleShot(settleMs, this, [this, counts, beforeMeasuring] {
            if (beforeMeasuring)
                beforeMeasuring();
            // Whatever the change brings settles first (a last frame, an expose).
            QTimer::singleShot(1000, this, [this, counts] {
                const double startMs = processorMs();
                counts->counting = true;
                _clock.start();
                QTimer::singleShot(seconds() * 1000, this, [this, counts, startMs] {
                    counts->counting = false;
                    std::printf("idle %.1f %d %d %.3f\n", processorMs() - startMs, int(counts->frames),
                                int(counts->stepFrames), double(_clock.nsecsElapsed()) / 1e9);
                    std::fflush(stdout);
                    std::_Exit(0);
                });
            });
        });
    }

private:
    QElapsedTimer _clock;
};

int runBare(int argc, char **argv)
{
    QApplication application(argc, argv);
    QQuickWindow window;
    QQmlEngine engine;
    if (!bench_home::fillBareWindow(window, engine))
        return 2;
    window.show();
    IdleMeter meter(&window, 5000, {});
    return application.exec();
}

// The host on its home page; `how` is what is done to its window before measuring.
int runHome(int argc, char **argv, const QByteArray &how)
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("com.ferrow"));
    QCoreApplication::setApplicationName(QStringLiteral("Zelvo"));
    zelvo::host::HostApplication host({}, qEnvironmentVariable(kDataDirVariable));
    QTimer::singleShot(0, &host, [&host] { host.start(); });
    std::unique_ptr<IdleMeter> meter;
    QWindow cover;
    QTimer watch;
    watch.setInterval(50);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&watch, &QTimer::timeout, &host, [&] {
        QQuickWindow *window = host.window();
        const bench_home::BenchHomeView view = bench_home::benchHomeShown(window);
        if (!view.complete()) {
            if (waited.elapsed() > 30000) {
                std::printf("no rows: %s\n", view.describe().constData());
                std::fflush(stdout);
                std::_Exit(0);
            }
            return;
        }
        watch.stop();
        // Settled: the pictures loaded and faded in, the start-up's later steps done.
        meter = std::make_unique<IdleMeter>(window, 10000, [&cover, window, how] {
            if (how == "minimised") {
                window->showMinimized();
            } else if (how == "covered") {
                cover.setFlags(Qt::Window | Qt::FramelessWindowHint);
                cover.setGeometry(window->frameGeometry().adjusted(-10, -10, 10, 10));
                cover.show();
                cover.raise();
            }
        });
    });
    watch.start();
    return application.exec();
}

struct Idle
{
    double processorMs = -1;
    int frames = 0;
    int stepFrames = 0;
    double seconds = 0;

    double coreShare() const { return processorMs / (seconds * 1000.0); }
    double framesPerSecond() const { return frames / seconds; }
    double otherFramesPerSecond() const { return (frames - stepFrames) / seconds; }
};

// Parent: one child, its figures (processorMs -1 when it gave none).
Idle runOnce(const QString &mode, const QString &home, const QUrl &server, const QString &dataDir)
{
    QProcess child;
    QProcessEnvironment env = bench_home::benchChildEnvironment(home);
    env.insert(QString::fromLatin1(kModeVariable), mode);
    env.insert(QString::fromLatin1(kServerVariable), server.toString());
    env.insert(QString::fromLatin1(kDataDirVariable), dataDir);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(qEnvironmentVariableIsSet("ZELVO_BENCH_CHILD_STDERR") ? QProcess::ForwardedErrorChannel
                                                                                      : QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    const qint64 limit = (seconds() + 90) * 1000;
    while (clock.elapsed() < limit && !out.contains('\n')) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        child.waitForReadyRead(20);
        out += child.readAllStandardOutput();
        if (child.state() == QProcess::NotRunning) {
            out += child.readAllStandardOutput();
            break;
        }
    }
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(5000);
    }
    Idle idle;
    const QList<QByteArray> fields = out.trimmed().split(' ');
    if (fields.size() == 5 && fields.at(0) == "idle") {
        idle.processorMs = fields.at(1).toDouble();
        idle.frames = fields.at(2).toInt();
        idle.stepFrames = fields.at(3).toInt();
        idle.seconds = fields.at(4).toDouble();
    } else {
        std::fprintf(stderr, "%s gave no figures (%s):\n%s\n", qPrintable(mode), out.trimmed().constData(),
                     child.readAllStandardError().constData());
    }
    return idle;
}

// "median (least to most)" of what `value` gives for each run.
template <class F>
QByteArray spread(const QList<Idle> &runs, F value, const char *format)
{
    QList<double> values;
    for (const Idle &run : runs)
        values << value(run);
    std::sort(values.begin(), values.end());
    const auto text = [format](double v) { return QString::asprintf(format, v).toUtf8(); };
    return text(values.at(values.size() / 2)) + " (" + text(values.first()) + " to " + text(values.last()) + ")";
}

}   // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = qgetenv(kModeVariable);
    if (mode == "bare")
        return runBare(argc, argv);
    if (mode == "shown" || mode == "minimised" || mode == "covered")
        return runHome(argc, argv, mode);

    // The parent holds a connection to the display for the whole run (no server reset between
    // children) and serves the home.
    QGuiApplication application(argc, argv);
    FakeHttpServer fake;
    if (!fake.listen())
        return 1;
    bench_home::serveBenchHome(fake);
    QTemporaryDir home;
    QTemporaryDir bareHome;
    const QString dataDir = QStringLiteral(ZELVO_DATA_DIR);
    const QString otherDataDir = qEnvironmentVariable("ZELVO_BENCH_OTHER_DATA_DIR");
    if (!bench_home::seedBenchHome(home.path(), fake.baseUrl()))
        return 1;
    const int rounds = qEnvironmentVariableIsSet("ZELVO_BENCH_ROUNDS") ? qEnvironmentVariableIntValue("ZELVO_BENCH_ROUNDS") : 3;
    const QStringList modes = qEnvironmentVariableIsSet("ZELVO_BENCH_MODES")
        ? qEnvironmentVariable("ZELVO_BENCH_MODES").split(QLatin1Char(','))
        : QStringList{QStringLiteral("bare"), QStringLiteral("shown"), QStringLiteral("minimised"),
                      QStringLiteral("covered")};
    QMap<QString, QList<Idle>> runs;
    for (int i = 0; i < rounds; ++i) {
        for (const QString &m : modes) {
            const Idle idle = runOnce(m, m == QLatin1String("bare") ? bareHome.path() : home.path(), fake.baseUrl(), dataDir);
            if (idle.processorMs < 0)
                return 1;
            runs[m] << idle;
            if (!otherDataDir.isEmpty() && m != QLatin1String("bare")) {
                const Idle other = runOnce(m, home.path(), fake.baseUrl(), otherDataDir);
                if (other.processorMs < 0)
                    return 1;
                runs[QStringLiteral("other ") + m] << other;
            }
        }
    }
    QFile load(QStringLiteral("/proc/loadavg"));
    load.open(QIODevice::ReadOnly);
    std::printf("idle for %d s, %d rounds, medians (least to most); load at the end %s\n", seconds(), rounds,
                load.readAll().split(' ').mid(0, 3).join(' ').constData());
    std::printf("%-18s %-28s %-28s %-28s\n", "", "processor (share of a core)", "frames per second", "of them outside steps");
    for (auto it = runs.cbegin(); it != runs.cend(); ++it) {
        std::printf("%-18s %-28s %-28s %-28s\n", qPrintable(it.key()),
                    spread(
                        it.value(), [](const Idle &r) { return r.coreShare() * 100; }, "%.1f %%")
                        .constData(),
                    spread(
                        it.value(), [](const Idle &r) { return r.framesPerSecond(); }, "%.2f")
                        .constData(),
                    spread(
                        it.value(), [](const Idle &r) { return r.otherFramesPerSecond(); }, "%.2f")
                        .constData());
    }
    return 0;
}
