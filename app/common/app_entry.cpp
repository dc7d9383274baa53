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

#include <QCoreApplication>
#include <QFontDatabase>
#include <QImageReader>
#include <QPixmapCache>
#include <QQuickWindow>
#include <QSslSocket>
#include <QThread>
#include <QThreadPool>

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
        const int warmThreads = QThread::idealThreadCount();
        auto *window = qobject_cast<QQuickWindow *>(WindowManager::instance().window());
        if (!window || window->isSceneGraphInitialized()) {
            VideoLibrary::startLoading(warmThreads);
            return;
        }
        *preloadTrigger = QObject::connect(window, &QQuickWindow::sceneGraphInitialized, window, [preloadTrigger, warmThreads] {
            QObject::disconnect(*preloadTrigger);
            VideoLibrary::startLoading(warmThreads);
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
    steps.add(11, QStringLiteral("videoLibrary"), Mode::Waited, [preloadTrigger] {
        // From here the load is this step's own: a window shown later (the error screen's) starts none.
        QObject::disconnect(*preloadTrigger);
        return VideoLibrary::ensureInitialized();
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

    // Step 1: the binding to the UI engine (outside the guard: without it no screen can be shown).
    auto *ui = new AppUi(bridge->window(), QCoreApplication::instance());
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, ui, [ui] {
        HostChannels::setBridge(nullptr);
        delete ui;
    });

    // Work the first frame would otherwise do on this thread, done on a worker meanwhile (and
    // before libmpv holds the loader): the image-format plugins, all of which Qt Quick loads at the
    // first picture, and the system's font list, read at the first text.
    QThreadPool::globalInstance()->start([] {
        QImageReader::supportedImageFormats();
        QFontDatabase::families();
    });

    auto *sequence = new StartupSequence(ui);
    registerStartupSteps(*sequence, ui);
    QObject::connect(sequence, &StartupSequence::failed, ui,
                     [ui](const StartupFailure &failure) { ui->showErrorScreen(failure.message, failure.stackTrace); });
    sequence->run();
    return 0;
}
