// The floor of the player's stall when its danmaku page starts: a bare Qt Quick program with none of
// the player's code. It shows a window and, once its first frame is on screen, makes a transparent
// WebEngineView loading a tiny local page, with the web engine's switches and sandbox setting the
// player starts it with. It notes its GUI thread's stalls as the player's start-up marks do (a 5 ms
// timer for 8 s after the first frame, gaps over 50 ms) and writes them in the same words, so that
// bench_firstframe (BENCH_WEB_FLOOR) reads both alike. Run by that bench; alone:
//
//   QT_LOGGING_RULES=... build/bench-bin/bench_webfloor      (writes to its error output, ends by itself)

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <algorithm>
#include <utility>
#include <cstdio>

namespace {

constexpr int kTickMs = 5;
constexpr qint64 kStallMs = 50;
constexpr int kWatchMs = 8000;

// The window and, made on request, the page's view, as an application would write them.
constexpr char kQml[] = R"(
import QtQuick
import QtWebEngine
Window {
    x: 100; y: 100; width: 960; height: 540
    color: "black"
    visible: true
    property bool pageWanted: false
    property url pageUrl
    Loader {
        anchors.fill: parent
        active: pageWanted
        asynchronous: true
        sourceComponent: WebEngineView {
            enabled: false
            backgroundColor: "transparent"
            url: pageUrl
        }
    }
}
)";

void watchStalls(QGuiApplication &app)
{
    auto *timer = new QTimer(&app);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(kTickMs);
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, last = qint64(0), longest = qint64(0)]() mutable {
        const qint64 now = clock->elapsed();
        const qint64 gap = now - last - kTickMs;
        last = now;
        if (gap > kStallMs) {
            QElapsedTimer stamp;
            stamp.start();
            std::fprintf(stderr, "startup: GUI thread stalled %lld ms until %lld ms\n", static_cast<long long>(gap),
                         static_cast<long long>(stamp.msecsSinceReference()));
        }
        longest = std::max(longest, gap);
        if (now >= kWatchMs) {
            std::fprintf(stderr, "startup: longest GUI thread stall %lld ms in %lld ms\n",
                         static_cast<long long>(std::max<qint64>(0, longest)), static_cast<long long>(now));
            timer->stop();
        }
    });
    timer->start();
}

}   // namespace

int main(int argc, char *argv[])
{
    // The player's switches: software compositing, no unsandboxed zygote, no zygote at all where
    // the sandbox is off; Qt Quick on OpenGL.
    QByteArray flags("--disable-gpu-compositing --no-unsandboxed-zygote");
    if (qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") != 0)
        flags += " --no-zygote";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);

    QTemporaryDir dir;
    QFile page(dir.filePath(QStringLiteral("page.html")));
    if (!dir.isValid() || !page.open(QIODevice::WriteOnly))
        return 1;
    page.write("<!doctype html><html><body style=\"margin:0;background:transparent\"><div id=\"d\"></div></body></html>\n");
    page.close();

    QQmlApplicationEngine engine;
    engine.loadData(kQml);
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    window->setProperty("pageUrl", QUrl::fromLocalFile(page.fileName()));
    // frameSwapped comes from the render thread: a second frame may be queued before the first
    // one's slot runs, so only the first counts.
    bool shown = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
        if (std::exchange(shown, true))
            return;
        std::fprintf(stderr, "floor: first frame on screen\n");
        // One more turn of the event loop, as the player takes before the work that waits for its
        // first picture.
        QTimer::singleShot(0, &app, [&] {
            QElapsedTimer stamp;
            stamp.start();
            std::fprintf(stderr, "startup: page asked at %lld ms\n", static_cast<long long>(stamp.msecsSinceReference()));
            watchStalls(app);
            window->setProperty("pageWanted", true);
        });
    });
    QTimer::singleShot(kWatchMs + 30000, &app, &QCoreApplication::quit);
    return app.exec();
}
