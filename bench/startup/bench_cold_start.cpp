// Cold start to the first painted frame, each start a fresh process, measured by the parent from
// the process start to the child's report of its first frame:
//   shell  the host's own start path (HostApplication loading libapp.so from the data folder) in a
//          home holding one stored server, to the end of the first frame whose scene was taken
//          while the shell was shown;
//   bare   a QApplication with a Qt Quick window showing one QML rectangle, to its first frame.
// Both run alternately in the same run (one warm-up each, then `ZELVO_BENCH_ROUNDS`, default 7);
// the medians and the ratio shell / bare are printed. Run under the same display as the program
// (Xvfb: `xvfb-run -a bench-bin/bench_cold_start`). The stored server points at a loopback fake
// server held by the parent, so the start-up login check is answered.
//
// To compare two builds in one run (the figures move with the machine's load, so runs apart tell
// little): ZELVO_BENCH_OTHER_DATA_DIR names the data folder of another build (its libapp.so and
// data), whose shell then starts in turn with the others and gets its own median and ratio.
#include "host_application.h"

#include "common/network/repository.h"
#include "common/state/emby_server_cubit.h"
#include "fakehttpserver.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <unistd.h>

namespace {

constexpr const char *kModeVariable = "ZELVO_BENCH_MODE";
constexpr const char *kServerVariable = "ZELVO_BENCH_SERVER";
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

// Reports and ends at once: the figure is the start, not the shut-down.
[[noreturn]] void report(const char *line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    std::_Exit(0);
}

bool shellShown(QQuickWindow *window)
{
    QQuickItem *shell = window ? window->contentItem()->findChild<QQuickItem *>(QStringLiteral("myHomePage")) : nullptr;
    return shell && shell->isVisible();
}

QCoro::Task<void> storeServer()
{
    EmbyServer::Fields f;
    f.serverName = QStringLiteral("Bench");
    f.serverUrl = qEnvironmentVariable(kServerVariable);
    f.username = QStringLiteral("carol");
    f.password = QStringLiteral("pw-carol");
    f.authenticateJson = QStringLiteral(R"({"User":{"Name":"carol","Id":"u-carol"},"AccessToken":"tok-1"})");
    QCoro::Task<qint64> saving = Repository::saveServer(EmbyServer(f));
    co_await saving;
    report("seeded");
}

// Child: the host's start; `seed` stores the server once the shell shows, `shell` reports the
// first frame with the shell.
int runHost(int argc, char **argv, bool seed)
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
        mark("host starts");
        host.start();
    });
    QTimer watch;
    watch.setInterval(1);
    bool connected = false;
    // The frame counts once its scene was taken from the items while the shell was shown: read at
    // the end of each synchronisation, when the items stand still (this thread waits for it).
    auto synced = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(&watch, &QTimer::timeout, &host, [&host, &connected, synced, seed] {
        QQuickWindow *window = host.window();
        if (!window || connected)
            return;
        connected = true;
        QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [window, synced] {
            if (!*synced && shellShown(window))
                *synced = true;
        }, Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [synced, seed, &host] {
            if (!*synced)
                return;
            if (seed) {
                QMetaObject::invokeMethod(&host, [] {
                    static bool storing = false;
                    if (!storing) {
                        storing = true;
                        storeServer();
                    }
                }, Qt::QueuedConnection);
                return;
            }
            mark("shell painted");
            report("painted");
        }, Qt::DirectConnection);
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
    window.resize(1280, 800);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nRectangle { color: \"#202020\" }", QUrl());
    auto *item = qobject_cast<QQuickItem *>(component.create());
    if (!item)
        return 2;
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    QObject::connect(&window, &QQuickWindow::sceneGraphInitialized, &window, [] { mark("scene graph initialised"); },
                     Qt::DirectConnection);
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [] {
        mark("bare painted");
        report("painted");
    }, Qt::DirectConnection);
    mark("window made");
    window.show();
    return application.exec();
}

// Parent: one child start, in milliseconds to its line (-1 when it gave none in 60 s).
double startOnce(const QString &mode, const QString &home, const QUrl &server, const QString &dataDir = {})
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kModeVariable), mode);
    env.insert(QString::fromLatin1(kServerVariable), server.toString());
    if (!dataDir.isEmpty())
        env.insert(QString::fromLatin1(kDataDirVariable), dataDir);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    QDir().mkpath(home + QStringLiteral("/run"));
    QFile::setPermissions(home + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    child.setProcessEnvironment(env);
    // ZELVO_BENCH_CHILD_STDERR=1: the children's messages (e.g. the start-up steps' times) pass through.
    child.setProcessChannelMode(qEnvironmentVariableIsSet("ZELVO_BENCH_CHILD_STDERR") ? QProcess::ForwardedErrorChannel
                                                                                     : QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {});
    QByteArray out;
    double elapsed = -1;
    while (clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        child.waitForReadyRead(1);
        out += child.readAllStandardOutput();
        if (out.contains("painted") || out.contains("seeded")) {
            elapsed = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
        if (child.state() == QProcess::NotRunning)
            break;
    }
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(5000);
    }
    if (elapsed < 0)
        std::fprintf(stderr, "%s start gave no report:\n%s\n", qPrintable(mode), child.readAllStandardError().constData());
    return elapsed;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = qgetenv(kModeVariable);
    if (mode == "shell" || mode == "seed")
        return runHost(argc, argv, mode == "seed");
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
    fake.on("GET", QStringLiteral("/emby/Users/u-carol"), FakeResponse::json(R"({"Name":"carol","Id":"u-carol"})"));
    QTemporaryDir shellHome;
    QTemporaryDir bareHome;
    if (startOnce(QStringLiteral("seed"), shellHome.path(), fake.baseUrl()) < 0)
        return 1;
    const int rounds = qEnvironmentVariableIsSet("ZELVO_BENCH_ROUNDS") ? qEnvironmentVariableIntValue("ZELVO_BENCH_ROUNDS") : 7;
    // Warm-up: disk and font caches.
    startOnce(QStringLiteral("bare"), bareHome.path(), fake.baseUrl());
    startOnce(QStringLiteral("shell"), shellHome.path(), fake.baseUrl());
    const QString otherDataDir = qEnvironmentVariable(kOtherDataDirVariable);
    if (!otherDataDir.isEmpty())
        startOnce(QStringLiteral("shell"), shellHome.path(), fake.baseUrl(), otherDataDir);
    QList<double> shell;
    QList<double> bare;
    QList<double> other;
    for (int i = 0; i < rounds; ++i) {
        bare << startOnce(QStringLiteral("bare"), bareHome.path(), fake.baseUrl());
        shell << startOnce(QStringLiteral("shell"), shellHome.path(), fake.baseUrl());
        if (!otherDataDir.isEmpty())
            other << startOnce(QStringLiteral("shell"), shellHome.path(), fake.baseUrl(), otherDataDir);
    }
    if (shell.contains(-1) || bare.contains(-1) || other.contains(-1))
        return 1;
    const double s = median(shell);
    const double b = median(bare);
    std::printf("cold start to the first painted frame, median of %d\n", rounds);
    std::printf("  bare Qt Quick window: %8.1f ms\n", b);
    std::printf("  Zelvo Kivra shell, one stored server: %8.1f ms\n", s);
    std::printf("  ratio shell / bare: %.2f (goal <= 1.5)\n", s / b);
    if (!other.isEmpty()) {
        const double o = median(other);
        std::printf("  the other build's shell (%s): %8.1f ms, ratio %.2f\n", qPrintable(otherDataDir), o, o / b);
    }
    return 0;
}
