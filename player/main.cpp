// Entry of the player program ZelvoPlayer, started by `app` once per playback:
//   ZelvoPlayer --playbackData <start-up file> [-g|--geometry WxH±X±Y] [--maximize] [--fullscreen]
// Exit code: 0 after a normal quit, -1 when the root component cannot be created.

#include "blockedclosefilter.h"
#include "crashhandler.h"
#include "flatsurfaces.h"
#include "infobarhelper.h"
#include "keyeventfilter.h"
#include "languagemanager.h"
#include "mpvplayer.h"
#include "mpvvideoitem.h"
#include "networkaccessmanagerfactory.h"
#include "playerweb.h"
#include "qmlregistration.h"
#include "startupdatahelper.h"
#include "startupgate.h"
#include "startuptrace.h"
#include "windowoptions.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QtQml/qqml.h>
#include <QPointer>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTimer>

#include <memory>
#include <utility>
#include <vector>

#ifdef _WIN32
#include "crashhandler_win.h"

// Machines with two graphics processors run the player on the high-performance one.
extern "C" __declspec(dllexport) unsigned long NvOptimusEnablement = 0x00000001;
extern "C" __declspec(dllexport) int AmdPowerXpressRequestHighPerformance = 1;
#endif

namespace {

// The longest libmpv's opening waits, after the interface has loaded, for the window's render
// thread to run.
constexpr int kLibmpvOpenWaitMs = 500;

// The window whose frames show the session's picture: the one whose scene holds the video item
// (when libmpv draws through a render context), else the one that holds the video surface libmpv
// draws into itself. Both are the main window the session belongs to.
QQuickWindow *pictureWindow(QObject *root, MpvPlayer *session)
{
    if (session->isLibmpvMode()) {
        for (const MpvVideoItem *video : root->findChildren<MpvVideoItem *>()) {
            if (video->window())
                return video->window();
        }
    }
    if (auto *host = qobject_cast<QQuickWindow *>(session->hostWindow()))
        return host;
    return session;
}

}   // namespace

int main(int argc, char *argv[])
{
    startup_trace::mark("main");
    crashreport::install();
#ifdef _WIN32
    setAppUserModelIdWin(L"Zelvo");
#endif
    // What Qt WebEngine asks before the application object, without linking it; the OpenGL context
    // it shares is made when it is readied (DanmakuWeb), off the way to the first picture. Qt
    // WebEngine itself is opened only after the first picture (ZelvoPlayerWeb and the danmaku
    // page's QML).
    player_web::prepareBeforeApplication();
    // Every window of the player draws flat layers: no depth or stencil buffer for them.
    player_graphics::useFlatSurfaces();

    // Qt's X11 platform takes "-geometry"/"--geometry" for itself (applied unchecked to the first
    // window) and drops it from the arguments; the main window applies ours, kept inside the work
    // area, so the option is read here and not handed to Qt.
    QStringList rawArguments;
    std::vector<char *> qtArgv;
    for (int i = 0; i < argc; ++i) {
        rawArguments << QString::fromLocal8Bit(argv[i]);
        const QByteArray arg(argv[i]);
        if (i > 0 && (arg == "--geometry" || arg == "-geometry")) {
            if (i + 1 < argc)
                rawArguments << QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        if (i > 0 && (arg.startsWith("--geometry=") || arg.startsWith("-geometry=")))
            continue;
        qtArgv.push_back(argv[i]);
    }
    const WindowOptions windowOptions = parseWindowOptions(rawArguments);
    int qtArgc = int(qtArgv.size());
    qtArgv.push_back(nullptr);

    QGuiApplication app(qtArgc, qtArgv.data());
    app.setApplicationName(QStringLiteral("ZelvoPlayer"));
    startup_trace::mark("application");
    // A close from the window manager while the error window (modal) is up still ends the program.
    BlockedCloseFilter blockedCloseFilter;

    // The start-up file is read once here; the playback session reads the same records later.
    const std::optional<PlayerConfig> playerConfig = StartupDataHelper::playerConfig();
    // libmpv's render API draws with OpenGL; this must be chosen before any window exists. Also
    // where libmpv draws into its own window: the playback goes on through the render API when the
    // compositing manager stops.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);

    registerPlayerQmlTypes();
    // libmpv (some two hundred libraries) is opened on a worker thread while the window draws its
    // first frame (started below, once the interface has loaded), in either video output. The
    // session asks the server for the start-up item once libmpv has started: a start that fails
    // shows its error and nothing else.
    MpvPlayer::setOpensLibmpvAside(true);

    int result = 0;
    {
        NetworkAccessManagerFactory networkFactory;   // outlives the engine

        // The points on the way to the first picture that later work waits for. QML reads it as
        // "startupGate" (the danmaku page waits for the first picture). Made before the engine so
        // that it outlives the interface, whose bindings read it until they are gone.
        StartupGate startupGate;
        // In the video item's form the load waits only for the render context, not for the frame
        // that made it to be drawn and swapped: the renderer tells the gate as soon as it is made.
        // The notice goes before the gate does, and after the interface (and its render thread).
        MpvVideoItem::setRenderContextNotice([&startupGate] { startupGate.renderContextMade(); });
        const auto noticeGone = qScopeGuard([] { MpvVideoItem::setRenderContextNotice({}); });

        // Serves the danmaku page's comment files; what it cannot serve shows in the information bar.
        // Qt WebEngine (ZelvoPlayerWeb, the scheme, the web engine's processes) is readied only for
        // a danmaku page ("danmakuWeb": the danmaku layer asks once danmaku is on and the first
        // picture is on screen), or at once without a session. It outlives the interface too: the
        // danmaku layer reads it, and the scheme handler it holds serves the page until the page
        // is gone.
        DanmakuWeb danmakuWeb(QCoreApplication::applicationDirPath());

        QQmlApplicationEngine engine;

        applyWindowOptions(engine.rootContext(), windowOptions);

        engine.setNetworkAccessManagerFactory(&networkFactory);
        // Starts with the "en_US" catalogue; the session picks the user's language later.
        LanguageManager::instance(&engine);
        // One application-wide key filter: a key held 300 ms is a long press.
        KeyEventFilter::initialize(300);

        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.addImportPath(QStringLiteral("./imports"));

        engine.rootContext()->setContextProperty(QStringLiteral("startupGate"), &startupGate);

        QObject::connect(&danmakuWeb, &DanmakuWeb::installed, &app, [](QObject *localScheme) {
            QObject::connect(localScheme, SIGNAL(showErrorMessage(QString, int)), InfoBarHelper::instance(),
                             SIGNAL(showErrorMessage(QString, int)));
        });
        engine.rootContext()->setContextProperty(QStringLiteral("danmakuWeb"), &danmakuWeb);

        QObject::connect(
            &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(-1); },
            Qt::QueuedConnection);
        const auto loadInterface = [&engine, &startupGate, &danmakuWeb] {
            startup_trace::mark("interface load begins");
            // Qt 6.5 loads by module name (loadFromModule); the compiled module sits at this address.
            engine.load(QUrl(QStringLiteral("qrc:/qt/qml/ZelvoPlayer/qml/Main.qml")));
            startup_trace::mark("interface loaded");
            // The session window the interface has made.
            MpvPlayer *session =
                engine.rootObjects().isEmpty() ? nullptr : engine.rootObjects().constFirst()->findChild<MpvPlayer *>();
            if (!session) {
                danmakuWeb.prepare();
                return;
            }
            // libmpv's render-API output needs the video item's render context before a file is
            // loaded: the session's start-up load goes once the window has drawn with libmpv.
            QObject::connect(&startupGate, &StartupGate::surfaceReadyChanged, session,
                             [session] { session->pictureSurfaceReady(); });
            QObject *root = engine.rootObjects().constFirst();
            QQuickWindow *window = pictureWindow(root, session);
            // Where libmpv draws into the video surface itself, nothing in the main window's scene
            // changes with libmpv's handle or with the picture, so Qt would draw no frame for the
            // gate to count: one is asked for at each point, and an unchanged scene draws at once.
            QObject::connect(session, &MpvPlayer::videoStartedChanged, &startupGate,
                             [&startupGate, session, window = QPointer<QQuickWindow>(window)] {
                                 if (session->getVideoStarted()) {
                                     startup_trace::mark("video started");
                                     startupGate.videoStarted();
                                     if (window)
                                         window->update();
                                 }
                             });
            if (session->isEngineOpening()) {
                // libmpv is opened once the window's render thread runs: the thread registers its
                // per-thread clean-up as it starts, which waits for any library being opened, so
                // started earlier the opening would hold the window's first frame back instead of
                // loading beside it. A window that does not draw does not hold libmpv back long.
                QObject::connect(
                    window, &QQuickWindow::sceneGraphInitialized, window,
                    [] { MpvPlayer::startOpeningLibmpv(); }, Qt::DirectConnection);
                QTimer::singleShot(kLibmpvOpenWaitMs, &engine, [] { MpvPlayer::startOpeningLibmpv(); });
            }
            if (startup_trace::enabled()) {
                auto drawn = std::make_shared<QMetaObject::Connection>();
                *drawn = QObject::connect(
                    window, &QQuickWindow::frameSwapped, &startupGate,
                    [drawn] {
                        if (!*drawn)
                            return;
                        QObject::disconnect(std::exchange(*drawn, {}));
                        startup_trace::mark("window drawn");
                    },
                    Qt::QueuedConnection);
            }
            // The window counts as drawn for the start-up with a frame that has libmpv's handle,
            // in which the video item makes its render context: one after libmpv is open, which
            // the video item is asked for (it is shown from then on).
            const auto watchPicture = [&startupGate, root, window] {
                for (MpvVideoItem *video : root->findChildren<MpvVideoItem *>())
                    video->update();
                startupGate.watch(window);
                window->update();
            };
            if (session->isEngineOpening())
                QObject::connect(session, &MpvPlayer::engineOpened, &startupGate, watchPicture);
            else
                watchPicture();
            if (session->getVideoStarted())
                startupGate.videoStarted();
        };
        QTimer::singleShot(0, &engine, loadInterface);

        result = QGuiApplication::exec();
        KeyEventFilter::cleanup();
    }
    return result;
}
