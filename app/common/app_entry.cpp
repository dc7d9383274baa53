// The entry of `app`, called once by the host program after it has loaded this library. It runs
// the start-up sequence: each subsystem joins it with one step at its number; any failure from
// step 2 on replaces the application by the error screen.
//
// The numbers, in order (W: waited): 2 window manager (W), 3 application user model id,
// 4 error mode, 5 window restore (runs alongside the rest), 6 decoded-image memory limit,
// 7 native HTTP transport (W), 8 database (W), 9 settings (W), 10 application context (W),
// 11 libmpv (W), 12 window helper and tray, 13 image and response caches, 14 server list (W),
// 15 Trakt holder, 16 launch analytics (W), 17 root screen. A number without a step below is
// skipped until its subsystem adds its line.

#include "common/app.h"
#include "common/app_entry_ui.h"
#include "common/cache/image_cache_manager.h"
#include "common/cache/response_cache_manager.h"
#include "common/db/app_database.h"
#include "common/global/analytics.h"
#include "models/local/cache_expired_duration.h"
#include "common/global/app_config_cubit.h"
#include "common/global/deep_links.h"
#include "common/global/host_channels.h"
#include "common/global/main_window_restore.h"
#include "common/global/shell_win.h"
#include "common/global/startup.h"
#include "common/global/storage_util.h"
#include "common/global/video_library.h"
#include "common/global/window_helper.h"
#include "common/global/window_manager.h"
#include "common/router/app_shell.h"
#include "common/network/http_util.h"
#include "common/network/network_context.h"
#include "common/state/app_server_directory.h"
#include "common/state/emby_server_cubit.h"
#include "common/state/trakt_cubit.h"

#include <zelvo/host_bridge.h>

#include <QCoro/QCoroFuture>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFile>
#include <QImageReader>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QPromise>
#include <QPixmapCache>
#include <QQuickWindow>
#include <QSslSocket>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {

using Mode = StartupSequence::Mode;

// The HTTP stack reads the settings through this provider, so a changed setting reaches the
// next transport or cache store built.
NetworkSettings currentNetworkSettings()
{
    NetworkSettings settings;
    const AppConfigCubit *cubit = AppConfigCubit::instance();
    if (!cubit)
        return settings;
    const AppConfig &config = cubit->state();
    settings.enableResponseCache = config.enableResponseCache;
    settings.ignoreSSLCertificates = config.ignoreSSLCertificates;
    settings.responseCacheStaleDays = int(staleDays(config.responseCacheExpiredDuration));
    settings.imageCacheStaleDays = int(staleDays(config.imageCacheExpiredDuration));
    return settings;
}

// The client identification of every request: computer name, device id, version and build text.
// Set before anything uses `HttpUtil`, whose user agent is fixed at its first use.
void setClientIdentity()
{
    ClientIdentity identity;
    identity.deviceName = App::windowsDeviceInfo().computerName;
    identity.deviceId = App::deviceId();
    identity.version = App::packageInfo().version;
    identity.buildLab = App::getDeviceVersion();
    network_context::setIdentity(identity);
    network_context::setApplicationSupportDir(App::applicationSupportDirectory());
}

// The modules of the system's QML whose plugins the root screen's imports load (the modules of
// `app` itself are compiled into this library).
constexpr const char *kRootScreenPluginModules[] = {"QtQml/WorkerScript", "QtQuick/Layouts", "QtQuick/Templates",
                                                    "QtQuick/Window", "QtQuick/Shapes"};

// Loads those plugins ahead of the QML loader. A plugin loaded here is the one the loader finds
// (the same file name gives the same library object), so the loader neither opens nor resolves it
// again: neither of which could proceed while libmpv's load holds the loader.
void preloadRootScreenPlugins()
{
    static QList<QPluginLoader *> loaders; // kept: the library objects stay registered by name
    const QString imports = QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
    for (const char *module : kRootScreenPluginModules) {
        const QString folder = imports + QLatin1Char('/') + QLatin1String(module);
        QFile qmldir(folder + QStringLiteral("/qmldir"));
        if (!qmldir.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        while (!qmldir.atEnd()) {
            // "plugin <name>" or "optional plugin <name>"
            const QList<QByteArray> words = qmldir.readLine().simplified().split(' ');
            const qsizetype at = words.value(0) == "optional" ? 1 : 0;
            if (words.value(at) != "plugin" || words.size() <= at + 1)
                continue;
#ifdef _WIN32
            const QString file = folder + QLatin1Char('/') + QString::fromUtf8(words.at(at + 1)) + QStringLiteral(".dll");
#else
            const QString file = folder + QStringLiteral("/lib") + QString::fromUtf8(words.at(at + 1)) + QStringLiteral(".so");
#endif
            if (!QFile::exists(file))
                continue;
            auto *loader = new QPluginLoader(file);
            if (loader->load())
                loaders.append(loader);
            else
                delete loader;
        }
    }
}

// libmpv's load begins once both the window's scene graph is set up and the warm-up worker has
// loaded its plugins, whichever comes last (or at step 11, whatever has come by then).
class LibraryWarmUp
{
public:
    LibraryWarmUp() { _sceneGraph.start(); }
    void finish() { _arrive(); }
    void sceneGraphReady()
    {
        _settle();
        _arrive();
    }
    // Finishes once the window's scene graph is set up, or once `stopWaiting` is called.
    QFuture<void> sceneGraph() { return _sceneGraph.future(); }
    void stopWaiting() { _settle(); }

private:
    void _arrive()
    {
        if (_pending.fetch_sub(1) == 1)
            VideoLibrary::startLoading(QThread::idealThreadCount());
    }
    void _settle()
    {
        if (!_settled.exchange(true))
            _sceneGraph.finish();
    }
    std::atomic<int> _pending{2};
    std::atomic<bool> _settled{false};
    QPromise<void> _sceneGraph;
};

LibraryWarmUp &libraryWarmUp()
{
    static LibraryWarmUp warmUp;
    return warmUp;
}

void registerStartupSteps(StartupSequence &steps, AppUi *ui)
{
    steps.add(2, QStringLiteral("windowManager"), Mode::Waited,
              [] { return WindowManager::instance().ensureInitialized(); });
    steps.addSync(3, QStringLiteral("appUserModelId"), [] {
#ifdef _WIN32
        zelvo_win::setAppUserModelId(L"Zelvo Kivra");
#endif
    });
    steps.addSync(4, QStringLiteral("windowsErrorMode"), [] {
#ifdef _WIN32
        zelvo_win::setDefaultErrorMode();
#endif
    });
    steps.add(5, QStringLiteral("windowRestore"), Mode::NotWaited, []() -> QCoro::Task<> {
        WindowOptions options;
        options.titleBarHidden = true;
        options.windowButtonsHidden = true;
        // A named task, not a temporary lambda inside co_await (g++ 12 destroys those twice).
        std::function<QCoro::Task<>()> whenReady = [] { return main_window_restore::restore(WindowManager::instance()); };
        QCoro::Task<> preparing = WindowManager::instance().waitUntilReadyToShow(options, std::move(whenReady));
        co_await preparing;
    });
    // Decoded images kept in memory: up to 1 GiB (the limit is in KiB).
    steps.addSync(6, QStringLiteral("imageMemoryCache"), [] { QPixmapCache::setCacheLimit(1024 * 1024); });
    // The transport's TLS library and the extra trusted roots are loaded here, before any request.
    steps.addSync(7, QStringLiteral("httpTransport"), [] {
        if (!QSslSocket::supportsSsl())
            qWarning("No TLS library could be loaded: HTTPS servers cannot be reached");
        HttpUtil::trustedRootCertificates();
    });
    steps.addSync(8, QStringLiteral("database"), [] { AppDatabase::init(); });
    // libmpv takes long to map (some two hundred libraries): its load runs on a worker while the
    // steps go on, and step 11 waits for the outcome (a failure still surfaces there). While it
    // maps, the loader's lock is held: creating a thread waits for it too (glibc sets up each
    // thread's storage under it), and so does any plugin load. The window's first exposure
    // creates the render thread and, with the OpenGL context, the rasteriser's threads, and the
    // GUI thread waits for that frame: so the load starts once the scene graph has been set up
    // (from the render thread, before that frame is drawn), or here when the window already has
    // been, or at step 11 when the window has not been shown by then. The bundled shaders' folder
    // is asked for here, before any load: finding it asks the loader for this library's path.
    auto preloadTrigger = std::make_shared<QMetaObject::Connection>();
    steps.addSync(8, QStringLiteral("videoLibraryPreload"), [preloadTrigger] {
        AppConfigCubit::setShaderAssetsDirectory(AppConfigCubit::shaderAssetsDirectory());
        auto *window = qobject_cast<QQuickWindow *>(WindowManager::instance().window());
        if (!window || window->isSceneGraphInitialized()) {
            libraryWarmUp().sceneGraphReady();
            return;
        }
        *preloadTrigger = QObject::connect(window, &QQuickWindow::sceneGraphInitialized, window, [preloadTrigger] {
            QObject::disconnect(*preloadTrigger);
            libraryWarmUp().sceneGraphReady();
        }, Qt::DirectConnection);
    });
    steps.add(9, QStringLiteral("settings"), Mode::Waited, []() -> QCoro::Task<> {
        const QString folder = App::defaultApplicationSupportDirectory();
        StorageUtil::setDirectory(folder);
        QCoro::Task<AppConfigCubit *> loading = AppConfigCubit::init(folder);
        co_await loading;
        network_context::setSettingsProvider(&currentNetworkSettings);
    });
    steps.add(10, QStringLiteral("appContext"), Mode::Waited, []() -> QCoro::Task<> {
        QCoro::Task<> reading = App::init();
        co_await reading;
        setClientIdentity();
    });
    steps.add(11, QStringLiteral("videoLibrary"), Mode::Waited, [preloadTrigger]() -> QCoro::Task<> {
        // The window shown but its scene graph not yet set up: the load waits for that (for a
        // second at most), since the render thread's start and its OpenGL context would otherwise
        // wait for the whole load, and this thread for them at the window's first frame.
        auto *window = qobject_cast<QQuickWindow *>(WindowManager::instance().window());
        if (window && window->isVisible() && !window->isSceneGraphInitialized()) {
            QTimer::singleShot(1000, QCoreApplication::instance(), [] { libraryWarmUp().stopWaiting(); });
            QFuture<void> ready = libraryWarmUp().sceneGraph();
            co_await ready;
        }
        // From here the load is this step's own: a window shown later (the error screen's) starts none.
        QObject::disconnect(*preloadTrigger);
        QCoro::Task<> loading = VideoLibrary::ensureInitialized();
        co_await loading;
    });
    steps.addSync(12, QStringLiteral("windowHelper"), [] { WindowHelper::instance()->init(WindowManager::instance().window()); });
    // Both stores are opened synchronously; their reads and writes come later with the requests.
    steps.addSync(13, QStringLiteral("caches"), [] {
        ImageCacheManager::init();
        ResponseCacheManager::init();
    });
    steps.add(14, QStringLiteral("serverList"), Mode::Waited, [] {
        // The network layer reads the server list and the settings through this directory.
        ServerDirectory::install(std::make_shared<AppServerDirectory>());
        return EmbyServerCubit::instance().init();
    });
    steps.add(15, QStringLiteral("trakt"), Mode::NotWaited, []() -> QCoro::Task<> {
        QCoro::Task<TraktCubit *> creating = TraktCubit::init();
        TraktCubit *trakt = co_await creating;
        // A refused authorisation reaches the user as the shell's dialog.
        QObject::connect(trakt, &CubitBase::effect, MyAppState::instance(), [](const EffectPtr &effect) {
            if (const auto *expired = effect ? effect->as<TraktAuthExpiredEffect>() : nullptr)
                emit MyAppState::instance()->traktAuthExpired(expired->title, expired->content, expired->confirm);
        });
    });
    steps.add(16, QStringLiteral("analytics"), Mode::Waited, []() -> QCoro::Task<> {
        auto *sender = new AnalyticsSender(AnalyticsConfig::fromBuildAndEnvironment(), QCoreApplication::instance());
        co_await sender->init();
        co_await sender->sendEvent(QString::fromLatin1(AnalyticsSender::launchEvent));
    });
    steps.addSync(17, QStringLiteral("rootScreen"), [ui] { ui->showRoot(); });
}

} // namespace

extern "C" Q_DECL_EXPORT int zelvo_app_main(zelvo::host::HostBridge *bridge)
{
    if (!bridge || bridge->version() != zelvo::host::kBridgeVersion || !bridge->window())
        return 1;
    HostChannels::setBridge(bridge);
    WindowManager::instance().setWindow(bridge->window());

    // Links on this launch's command line, then those that later launches hand over.
    DeepLinks *links = DeepLinks::instance();
    for (const QString &argument : bridge->arguments())
        links->add(argument);
    bridge->setLinkListener([](const QString &link) { DeepLinks::instance()->add(link); });

    // With the start-up's debug messages on: when the window's first frames were drawn.
    if (lcStartup().isDebugEnabled()) {
        QQuickWindow *window = bridge->window();
        QObject::connect(window, &QQuickWindow::sceneGraphInitialized, window,
                         [] { qCDebug(lcStartup, "scene graph initialised"); }, Qt::DirectConnection);
        QObject::connect(window, &QWindow::visibleChanged, window, [](bool visible) {
            if (visible)
                qCDebug(lcStartup, "window shown");
        });
        auto frames = std::make_shared<int>(0);
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [frames] {
            if (++*frames <= 4)
                qCDebug(lcStartup, "frame %d swapped", *frames);
        }, Qt::DirectConnection);
    }

    // Step 1: the binding to the UI engine (outside the guard: without it no screen can be shown).
    auto *ui = new AppUi(bridge->window(), QCoreApplication::instance());
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, ui, [ui] {
        HostChannels::setBridge(nullptr);
        delete ui;
    });

    // Work the steps, the first frame and the root screen would otherwise do on this thread, done
    // on a worker meanwhile: the TLS library (step 7 holds this thread, and with it the window's
    // first showing, while it loads), the plugins of the root screen's imports, the image-format
    // plugins, all of which Qt Quick loads at the first picture, and the system's font list, read
    // at the first text. The libraries and plugins are loaded before libmpv's load begins (see
    // `LibraryWarmUp`), which holds the loader.
    QThreadPool::globalInstance()->start([] {
        QSslSocket::supportsSsl(); // the TLS library, loaded here for step 7
        preloadRootScreenPlugins();
        QImageReader::supportedImageFormats();
        libraryWarmUp().finish();
        QFontDatabase::families();
    });

    // The root screen's component is compiled in the background from here on (the QML loader's
    // thread does most of it, this thread takes it up while it waits for libmpv): it is made at
    // step 17 as before, and nothing of it runs until then. Its theme and fonts are made ahead only
    // while libmpv still loads: later, that work would hold up the steps after libmpv's.
    ui->prepareRoot([] { return !VideoLibrary::hasLoadEnded(); });

    auto *sequence = new StartupSequence(ui);
    registerStartupSteps(*sequence, ui);
    QObject::connect(sequence, &StartupSequence::failed, ui,
                     [ui](const StartupFailure &failure) { ui->showErrorScreen(failure.message, failure.stackTrace); });
    sequence->run();
    return 0;
}
