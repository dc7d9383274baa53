#include "mpvplayer.h"

#include "keyeventfilter.h"
#include "mpv.h"
#include "mpvoptions.h"
#include "mpvproperties.h"
#include "mpvvideoitem.h"
#include "startupdatahelper.h"
#include "startuptrace.h"
#include "videoform.h"
#include "windowcontroller.h"
#include "windowfollower.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickItem>
#include <QThreadPool>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace {

// The session window of the process, for the QML side; null while there is none.
QPointer<MpvPlayer> g_player;

// Whether sessions open libmpv on a worker thread (setOpensLibmpvAside).
bool g_opensLibmpvAside = false;
// libmpv opened on a worker thread: started once, from any thread (startOpeningLibmpv); open.
std::once_flag g_openingStarted;
std::atomic_bool g_libmpvOpen{false};
// Session windows waiting for the library (GUI thread only).
QList<QPointer<MpvPlayer>> g_waitingForLibmpv;

// How long a session whose libmpv draws into its window waits at its end for libmpv to let go of
// the window.
constexpr int kWindowShutdownWaitMs = 3000;

// The window controller that manages `window`, when one was made for it in QML.
WindowController *controllerOf(QWindow *window)
{
    QList<WindowController *> candidates = window->findChildren<WindowController *>();
    if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && quick->contentItem())
        candidates += quick->contentItem()->findChildren<WindowController *>();
    for (WindowController *c : candidates) {
        if (c->getWindow() == window)
            return c;
    }
    return nullptr;
}

QRect toPhysical(const QRect &r, qreal ratio)
{
    return QRect(qRound(r.x() * ratio), qRound(r.y() * ratio), qRound(r.width() * ratio), qRound(r.height() * ratio));
}

bool libmpvMode(const std::optional<PlayerConfig> &config)
{
    return config && config->videoOut == PlayerCodes::VideoOutLibmpv;
}

// Why the window form chosen by the settings was not used, as shownForm() found it.
VideoForm::Notice g_hindrance = VideoForm::NoNotice;

// The settings with the video output this desktop shows the controls over: libmpv's own window
// where it can, else the render context. Only the session's copy changes: nothing of it goes back
// to `app`.
std::optional<PlayerConfig> shownForm(std::optional<PlayerConfig> config)
{
    g_hindrance = config && !libmpvMode(config) ? VideoForm::windowFormHindrance() : VideoForm::NoNotice;
    if (g_hindrance != VideoForm::NoNotice)
        config->videoOut = PlayerCodes::VideoOutLibmpv;
    return config;
}

}   // namespace

MpvPlayer::MpvPlayer(QWindow *parent)
    : MpvPlayer(shownForm(StartupDataHelper::playerConfig()), StartupDataHelper::playbackData(), parent)
{
    const std::optional<PlayerConfig> chosen = StartupDataHelper::playerConfig();
    if (chosen && !libmpvMode(chosen) && session->isLibmpvMode()) {
        fallbackFrom = playback::videoOutputName(chosen->videoOut);
        fallbackNotice = g_hindrance;
        qInfo().noquote() << "MpvPlayer: the controls cannot be shown over the video output" << fallbackFrom
                          << "on this desktop"
                          << (fallbackNotice == VideoForm::NoCompositingManager
                                  ? "(no compositing manager)"
                                  : "(its compositor does not blend the layers in the stacking order)")
                          << "; the video item draws the picture";
    }
}

MpvPlayer::MpvPlayer(std::optional<PlayerConfig> config, std::optional<QtPlaybackData> data, QWindow *parent,
                     SessionClock *clock, PlaybackSession::EngineFactory engineFactory)
    : MpvPlayerSessionFace(parent)
{
    g_player = this;
    const bool renderOnly = libmpvMode(config);
    form = new VideoForm(!renderOnly, VideoForm::NoNotice, this);
    if (!renderOnly) {
        // Kept under the main window by the stage, never a window of the window manager's.
        surface = std::make_unique<QWindow>();
        windowsystem::prepareFollower(surface.get());
    }
    PlaybackSession::EngineFactory factory = std::move(engineFactory);
    // libmpv draws into the video surface itself, or only through a render context (MpvVideoItem).
    if (!factory) {
        factory = [this, renderOnly](QObject *owner, const Mpv::Options &options,
                                     const QList<Mpv::Observed> &observed) -> MpvEngine * {
            if (g_opensLibmpvAside) {
                auto *pending = new PendingEngine(owner);
                // A file loaded before the video item's render context exists plays without video:
                // the calls wait for the window's frame that makes it (pictureSurfaceReady()).
                if (renderOnly)
                    pending->hold();
                openEngineAside(pending, options, observed);
                return pending;
            }
            auto mpv = std::make_unique<Mpv>(owner);
            mpv->setObservedProperties(observed);
            if (renderOnly)
                mpv->create(options);
            else
                mpv->create(int64_t(surface->winId()), options);
            return mpv.release();
        };
    }
    session = new PlaybackSession(std::move(config), std::move(data), std::move(factory), clock, this);
    session->setWindowReporter([this](UpdatePlayerConfig &update) { reportWindow(update); });
    connectSession();
    // The compositing manager stopped: once the stage's video item has its render context, libmpv
    // draws through it from where the playback is.
    connect(form, &VideoForm::renderOutputDue, this, [this] {
        if (MpvEngine *engine = session->engine())
            engine->setPropertyAsync(mpvName(MpvProp::VideoOutput), QStringLiteral("libmpv"));
    });
    // The video item shows this session's video; the source yields nothing once the window is gone.
    // It is read on the render thread while the GUI thread waits for the scene to synchronise.
    MpvVideoItem::setMpvSource([player = QPointer<MpvPlayer>(this)]() -> Mpv * {
        return player ? player->getMpv() : nullptr;
    });
}

MpvPlayer::~MpvPlayer()
{
    // libmpv goes first, so that none of its signals reaches a half-destroyed window; the session
    // itself stays readable for the QML that goes with the window, and is deleted with it. libmpv
    // shuts down in the background; when it draws into the video surface itself, the surface must
    // outlive its video output, so the window waits for that, but never longer than a few seconds.
    disconnect(session, nullptr, this, nullptr);
    session->setWindowReporter({});
    const Mpv *mpv = getMpv();
    const bool drawsIntoThisWindow = mpv && mpv->handle() && !session->isLibmpvMode();
    session->releaseEngine();
    if (drawsIntoThisWindow)
        Mpv::waitForShutdowns(kWindowShutdownWaitMs);
}

MpvPlayer *MpvPlayer::current()
{
    return g_player.data();
}

void MpvPlayer::setOpensLibmpvAside(bool on)
{
    g_opensLibmpvAside = on;
    // The opening may be started from another thread (the window's render thread); the pool it
    // runs on is made here, on this one.
    if (on)
        QThreadPool::globalInstance();
}

void MpvPlayer::startOpeningLibmpv()
{
    std::call_once(g_openingStarted, [] {
        const auto openLibrary = [] {
            startup_trace::mark("libmpv opening");
            // The first call of any entry point opens the library and binds them all.
            Mpv::clientApiVersion();
            startup_trace::mark("libmpv loaded");
            g_libmpvOpen = true;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    const QList<QPointer<MpvPlayer>> waiting = std::exchange(g_waitingForLibmpv, {});
                    for (const QPointer<MpvPlayer> &player : waiting) {
                        if (player)
                            player->createEngineAside();
                    }
                },
                Qt::QueuedConnection);
        };
        QThreadPool::globalInstance()->start(openLibrary);
    });
}

Mpv *MpvPlayer::getMpv() const
{
    MpvEngine *engine = session->engine();
    if (auto *pending = qobject_cast<PendingEngine *>(engine))
        engine = pending->engine();
    return qobject_cast<Mpv *>(engine);
}

void MpvPlayer::openEngineAside(PendingEngine *pending, const Mpv::Options &options,
                                const QList<Mpv::Observed> &observed)
{
    engineOpening = true;
    pendingEngine = pending;
    pendingOptions = options;
    pendingObserved = observed;
    // Created on this thread, the one its events are pumped on, once the library is open; never
    // before the constructor has returned.
    if (g_libmpvOpen)
        QMetaObject::invokeMethod(this, &MpvPlayer::createEngineAside, Qt::QueuedConnection);
    else
        g_waitingForLibmpv.append(this);
}

void MpvPlayer::createEngineAside()
{
    if (!engineOpening)
        return;
    engineOpening = false;
    startup_trace::mark("libmpv opened");
    auto mpv = std::make_unique<Mpv>();
    mpv->setObservedProperties(std::exchange(pendingObserved, {}));
    try {
        if (session->isLibmpvMode())
            mpv->create(std::exchange(pendingOptions, {}));
        else
            mpv->create(int64_t(surface->winId()), std::exchange(pendingOptions, {}));
    } catch (const std::exception &e) {
        qDebug() << e.what();
        mpv.reset();
    }
    // The session starts playing on either, or ends with "Init mpv failed!".
    if (pendingEngine) {
        if (mpv)
            pendingEngine->attach(mpv.release());
        else
            pendingEngine->fail();
    }
    emit engineOpened();
}

void MpvPlayer::pictureSurfaceReady()
{
    if (auto *pending = qobject_cast<PendingEngine *>(session->engine()))
        pending->release();
}

void MpvPlayer::connectSession()
{
    connectFace();
    connect(session, &PlaybackSession::hideRequested, this, [this] {
        QWindow *host = hostWindow();
        (host ? host : this)->hide();
    });
    if (KeyEventFilter *filter = KeyEventFilter::instance()) {
        connect(filter, &KeyEventFilter::keyPressed, session, &PlaybackSession::onKeyPressed);
        connect(filter, &KeyEventFilter::keyReleased, session, &PlaybackSession::onKeyReleased);
        connect(filter, &KeyEventFilter::shortPress, session, &PlaybackSession::onShortPress);
        connect(filter, &KeyEventFilter::longPressStarted, session, &PlaybackSession::onLongPressStarted);
        connect(filter, &KeyEventFilter::longPressFinished, session, &PlaybackSession::onLongPressFinished);
        connect(filter, &KeyEventFilter::keyRepeating, session, &PlaybackSession::onKeyRepeating);
    }
}

QWindow *MpvPlayer::hostWindow() const
{
    QWindow *top = parent();
    if (!top)
        top = transientParent();
    while (top && top->parent())
        top = top->parent();
    return top;
}

void MpvPlayer::reportWindow(UpdatePlayerConfig &config) const
{
    QWindow *top = hostWindow();
    if (!top)
        return;
    const Qt::WindowStates states = top->windowStates();
    if (states & Qt::WindowMinimized)
        return;
    if (states & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        config.isMaximized = bool(states & Qt::WindowMaximized);
        config.isFullscreen = bool(states & Qt::WindowFullScreen);
        return;
    }
    if (WindowController *controller = controllerOf(top); controller && controller->isPseudoFullscreen()) {
        // The window covers the monitor but its state stays normal: report full screen, and the
        // rectangle it had before, so that the app does not keep the monitor size as the normal
        // window.
        config.isMaximized = false;
        config.isFullscreen = true;
        const QRect normal = controller->getNormalGeometry();
        if (!normal.isEmpty()) {
            const QRect outer = toPhysical(normal.marginsAdded(top->frameMargins()), top->devicePixelRatio());
            config.x = outer.x();
            config.y = outer.y();
            config.width = outer.width();
            config.height = outer.height();
        }
        return;
    }
    const QRect rect = WindowController::nativeWindowRect(top);
    if (!rect.isEmpty()) {
        config.x = rect.x();
        config.y = rect.y();
        config.width = rect.width();
        config.height = rect.height();
    }
}
