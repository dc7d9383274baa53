// The entry of `app`, called once by the host program after it has loaded this library. It runs
// the start-up sequence: each subsystem joins it with one step at its number; any failure from
// step 2 on replaces the application by the error screen.
//
// The numbers, in order (W: waited): 2 window manager (W), 3 application user model id,
// 4 error mode, 5 window restore (runs alongside the rest), 6 decoded-image memory limit,
// 7 native HTTP transport (W), 8 database (W), 9 settings (W), 10 application context (W),
// 11 libmpv, 12 window helper and tray, 13 image and response caches, 14 server list (W),
// 15 Trakt holder, 16 launch analytics (W), 17 root screen. A number without a step below is
// skipped until its subsystem adds its line.
//
// libmpv (step 11) is needed by the in-app player only, and its load holds the dynamic loader for
// some 150 to 200 ms: step 11 finds and checks the library file without loading it (a missing one
// ends start-up on the error screen before the root screen), the load comes once the root
// screen's first frame is on the screen and the pictures its first page asked for have come (or
// at most a few seconds later), and what must not exist when it cannot be loaded (the tray icon,
// step 12; not the window's listener) waits for it. The in-app player, opened earlier, opens
// libmpv itself.

#include "common/app.h"
#include "entry/app_entry_ui.h"
#include "entry/picture_requests.h"
#include "entry/render_heap.h"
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
#include "generated/l10n.h"
#include "common/global/stored_secrets.h"
#include "common/global/video_library.h"
#include "common/global/window_helper.h"
#include "common/global/window_manager.h"
#include "common/router/app_shell.h"
#include "common/network/http_util.h"
#include "common/network/network_context.h"
#include "common/state/app_server_directory.h"
#include "common/state/emby_server_cubit.h"
#include "common/state/trakt_cubit.h"
#include "pages/player/player_screen_model.h"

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
                                                    "QtQuick/Shapes"};

// Loads those plugins ahead of the QML loader. A plugin loaded here is the one the loader finds
// (the same file name gives the same library object), so the loader neither opens nor resolves it
// again: neither of which could proceed while libmpv's load holds the loader.
void preloadRootScreenPlugins()
{
    static QList<QPluginLoader *> loaders;   // kept: the library objects stay registered by name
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

// libmpv's load begins once both the root screen is drawn with the pictures it first asked for
// and the warm-up worker has loaded its plugins, whichever comes last. Loading maps some two
// hundred libraries and holds the dynamic loader throughout: whatever else needs it meanwhile
// (creating a thread, loading a plugin, llvmpipe compiling a shader, so also the pictures' reader
// thread, their decoding workers and their first drawing) waits for the whole load, so it must not
// come before the first screen is shown whole. The outcome is handed on to what waits for it
// (steps 11, 12).
class LibraryWarmUp
{
public:
    LibraryWarmUp() { _outcome.start(); }
    void finish() { _arrive(); }
    // Once the root screen has been drawn and its first pictures have come (or their wait has
    // ended).
    void screenSettled()
    {
        if (!_drawn.exchange(true))
            _arrive();
    }
    // Finishes when the load has been started.
    QFuture<void> started() { return _started.future(); }
    // Finishes when step 11 has the load's outcome, loaded or not.
    QFuture<void> outcome() { return _outcome.future(); }
    void setOutcome() { _outcome.finish(); }

private:
    void _arrive()
    {
        if (_pending.fetch_sub(1) != 1)
            return;
        VideoLibrary::startLoading(QThread::idealThreadCount());
        _started.start();
        _started.finish();
    }
    std::atomic<int> _pending{2};
    std::atomic<bool> _drawn{false};
    QPromise<void> _started;
    QPromise<void> _outcome;
};

LibraryWarmUp &libraryWarmUp()
{
    static LibraryWarmUp warmUp;
    return warmUp;
}

// Arms the wait for the start's pictures at the end of the first frame whose scene was taken after
// this call (the root screen has just been put into the window), or after a second when no frame
// comes (a window that is not exposed draws none).
void armAfterTheFirstFrame(QQuickWindow *window, PictureRequestsSettle *pictures)
{
    QTimer::singleShot(1000, pictures, &PictureRequestsSettle::arm);
    if (!window)
        return;
    QPointer<PictureRequestsSettle> guard(pictures);
    struct Frame
    {
        std::atomic<bool> synchronised{false};
        QMetaObject::Connection sync, swap;
    };
    auto frame = std::make_shared<Frame>();
    frame->sync = QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [frame] { frame->synchronised = true; }, Qt::DirectConnection);
    // On the render thread: the arming goes to the GUI thread.
    frame->swap = QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [frame, guard] {
            if (!frame->synchronised)
                return;
            QObject::disconnect(frame->sync);
            QObject::disconnect(frame->swap);
            if (guard)
                QMetaObject::invokeMethod(guard.get(), &PictureRequestsSettle::arm, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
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
        std::function<QCoro::Task<>()> whenReady = []() -> QCoro::Task<> {
            // Frames drawn before any screen exists are cleared in the theme's background, not in
            // the window's default white.
            QCoro::Task<ThemeMode> reading = main_window_restore::readStoredThemeMode();
            const ThemeMode theme = co_await reading;
            if (auto *window = qobject_cast<QQuickWindow *>(WindowManager::instance().window()))
                window->setColor(AppUi::windowBackground(theme));
            QCoro::Task<> restoring = main_window_restore::restore(WindowManager::instance());
            co_await restoring;
        };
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
    // The interface's language comes from the stored settings before the database is opened: a
    // database that cannot be opened ends start-up on the error screen, which speaks it.
    steps.add(8, QStringLiteral("language"), Mode::Waited, []() -> QCoro::Task<> {
        StorageUtil::setDirectory(App::defaultApplicationSupportDirectory());
        QCoro::Task<QString> reading = AppConfigCubit::storedLanguageSetting();
        const QString language = co_await reading;
        S::loadForLanguageSetting(language);
    });
    steps.addSync(8, QStringLiteral("database"), [] {
        AppDatabase::init();
        // Before anything is stored: the secrets stay under one key.
        stored_secrets::install();
    });
    // The bundled shaders' folder is asked for here, long before libmpv's load: finding it asks
    // the loader for this library's path.
    steps.addSync(8, QStringLiteral("shaderAssets"),
                  [] { AppConfigCubit::setShaderAssetsDirectory(AppConfigCubit::shaderAssetsDirectory()); });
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
    // libmpv is found and checked here, before the root screen, without loading it: a start-up
    // without it ends on the error screen, and the root screen is never shown. When the check
    // finds none, only a load can tell for sure (the system's loader may know places the check
    // does not), so it loads at once; a failure then ends start-up here.
    steps.add(11, QStringLiteral("videoLibraryCheck"), Mode::Waited, []() -> QCoro::Task<> {
        QString why;
        if (VideoLibrary::locate(&why))
            co_return;
        QCoro::Task<> loading = VideoLibrary::ensureInitialized();
        co_await loading;
    });
    // Not waited: the load begins after the root screen's first frame and its pictures (step 17). Only a library
    // that the check found but that cannot load (one of its own libraries missing) still ends
    // start-up on the error screen then.
    steps.add(11, QStringLiteral("videoLibrary"), Mode::NotWaited, []() -> QCoro::Task<> {
        QFuture<void> started = libraryWarmUp().started();
        co_await started;
        QCoro::Task<> loading = VideoLibrary::ensureInitialized();
        try {
            co_await loading;
        } catch (...) {
            libraryWarmUp().setOutcome();
            throw;
        }
        libraryWarmUp().setOutcome();
    });
    // The window's listener comes at once: moves and resizes are stored and a close is handled
    // from here on. The tray's listener, close prevention and the tray icon come once libmpv has
    // loaded: a start-up that ends on the error screen for want of libmpv has no tray icon. Until
    // the icon is up a close ends the program, whatever `closeToTray` says.
    steps.add(12, QStringLiteral("windowHelper"), Mode::NotWaited, []() -> QCoro::Task<> {
        WindowHelper::instance()->watchWindow(WindowManager::instance().window());
        QFuture<void> loaded = libraryWarmUp().outcome();
        co_await loaded;
        if (VideoLibrary::isLoaded()) {
            // A close that ends the program during in-app playback lets its stop report reach the
            // server first.
            WindowHelper::instance()->setExitCleanup(&PlayerScreenModel::endPlayback);
            WindowHelper::instance()->init(WindowManager::instance().window());
        }
    });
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
    steps.add(17, QStringLiteral("rootScreen"), Mode::Waited, [ui]() -> QCoro::Task<> {
        // The renderer's warm-up frame is drawn beside the root screen's making only if its items
        // reached the render thread before it: a server list read quickly can otherwise bring this
        // step before any frame took them, and the root screen's first frame does all of that work.
        const QPointer<AppUi> guard(ui);
        QCoro::Task<> taken = ui->untilWarmUpTaken();
        co_await std::move(taken);
        if (!guard)
            co_return;
        // What the first frame does not show waits until it is drawn and its pictures have come.
        MyAppState::instance()->setFirstScreenSettled(false);
        ui->showRoot();
        // Once the first frame is drawn the wait for the start's pictures is armed; libmpv's load
        // and the work below the view follow once they have settled.
        PictureRequestsSettle *pictures = ui->pictureRequests();
        QObject::connect(pictures, &PictureRequestsSettle::settled, pictures, [] {
            libraryWarmUp().screenSettled();
            MyAppState::instance()->setFirstScreenSettled(true);
        });
        armAfterTheFirstFrame(qobject_cast<QQuickWindow *>(WindowManager::instance().window()), pictures);
    });
}

}   // namespace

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
        QObject::connect(
            window, &QQuickWindow::sceneGraphInitialized, window,
            [] { qCDebug(lcStartup, "scene graph initialised"); }, Qt::DirectConnection);
        QObject::connect(window, &QWindow::visibleChanged, window, [](bool visible) {
            if (visible)
                qCDebug(lcStartup, "window shown");
        });
        auto frames = std::make_shared<int>(0);
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window, [frames] {
                if (++*frames <= 4)
                    qCDebug(lcStartup, "frame %d swapped", *frames);
            },
            Qt::DirectConnection);
    }

    // Before the window is shown: the render thread's textures in huge pages.
    render_heap::prepare(bridge->window());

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
        QSslSocket::supportsSsl();   // the TLS library, loaded here for step 7
        preloadRootScreenPlugins();
        QImageReader::supportedImageFormats();
        libraryWarmUp().finish();
        QFontDatabase::families();
    });

    // Items that let llvmpipe compile the shaders of the root screen's first frame in a frame before
    // it; asked for first, so that the QML loader takes this small component before the root screen's.
    ui->warmUpRenderer();
    // The root screen's component is compiled in the background from here on (the QML loader's
    // thread does most of it, this thread takes it up between the steps): it is made at step 17 as
    // before, and nothing of it runs until then; its theme and fonts are made once it is compiled.
    ui->prepareRoot();

    auto *sequence = new StartupSequence(ui);
    registerStartupSteps(*sequence, ui);
    QObject::connect(sequence, &StartupSequence::failed, ui,
                     [ui](const StartupFailure &failure) { ui->showErrorScreen(failure); });
    sequence->run();
    return 0;
}
