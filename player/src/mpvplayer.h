#pragma once
// MpvPlayer: the window of the player program's playback session, as the QML sees it.
//
// The QML main window creates exactly one. It makes the PlaybackSession, which holds every rule
// of playback, and gives it an engine over libmpv: drawing into this window, or only through a
// render context (MpvVideoItem). Its properties, invokables and signals are the session's, passed
// on by its generated bases: MpvPlayerSessionFace (from src/sessionface.list) and MpvPlayerMirrors
// (the mirrored libmpv values, from libs/mpv/mpvproperties.list). What is its own is the window:
// the native window libmpv draws into, its geometry in the settings message, hiding it when the
// last file has ended, and the keys of the key filter.
// This window is never shown: the video item (libmpv's render context) or the video surface (a
// plain native window libmpv draws into itself) lies in the window it belongs to, whose geometry
// it reports and which it hides.
// The window made by the QML plays in the form the settings choose where that form can show the
// controls over the picture on the running desktop, and changes to the video item's form when the
// compositing manager stops (`videoForm`, videoform.h); elsewhere libmpv draws through a render
// context. `videoFormFallback` names the output the settings chose while another form draws, for
// the controls to tell the user once.

#include "mpv.h"
#include "pendingengine.h"
#include "videoform.h"
#include "mpvplayer_face.h"
#include "playbacksession.h"

#include <QQuickWindow>

#include <memory>

class MpvPlayer : public MpvPlayerSessionFace
{
    Q_OBJECT
    Q_PROPERTY(bool engineOpening READ isEngineOpening NOTIFY engineOpened)
    // libmpv's name of the video output the settings chose ("gpu-next", "gpu") when this desktop
    // cannot show the controls over it and the video item draws the picture instead; else empty.
    Q_PROPERTY(QString videoFormFallback READ videoFormFallback CONSTANT)
    // Why, while videoFormFallback names one: VideoForm.NoCompositingManager or LayersNotBlended.
    Q_PROPERTY(VideoForm::Notice videoFormFallbackNotice READ videoFormFallbackNotice CONSTANT)
    Q_PROPERTY(VideoForm *videoForm READ videoForm CONSTANT)
    // Where libmpv draws the picture itself (gpu, gpu-next): a plain native window, which the main
    // window embeds; null where the video item draws it.
    Q_PROPERTY(QWindow *videoSurface READ videoSurface CONSTANT)

public:
    using VideoAspect = VideoAspectEnum::Value;
    using ReportStatus = PlaybackSession::ReportStatus;
    using PropertyRow = PlaybackSession::PropertyRow;

    // Reads the start-up records through StartupDataHelper, and plays in the form the running
    // desktop can show (see above).
    explicit MpvPlayer(QWindow *parent = nullptr);
    // Takes the start-up records as given (a missing one fails the configuration, as a missing
    // start-up file does). `clock` gives the session's timers (null: Qt's timers); it must
    // outlive the session. `engineFactory` makes the session's engine; without one it is libmpv,
    // drawing into this window or only through a render context (tests hand a scripted engine).
    MpvPlayer(std::optional<PlayerConfig> config, std::optional<QtPlaybackData> data, QWindow *parent = nullptr,
              SessionClock *clock = nullptr, PlaybackSession::EngineFactory engineFactory = {});
    ~MpvPlayer() override;

    // From now on, a session window opens its engine aside: the session gets a PendingEngine at
    // once, and the handle is created (getMpv() is null until then, engineOpened follows) once
    // libmpv has been opened on a worker thread by startOpeningLibmpv(); the session starts playing
    // then. The program turns this on and starts the opening once its window's render thread is
    // running, so that libmpv loads while the window draws its first frame; without it libmpv is
    // opened and the handle created in the constructor.
    static void setOpensLibmpvAside(bool on);
    // Starts opening libmpv on a worker thread; the first call counts. Any thread.
    static void startOpeningLibmpv();
    // The engine is being opened aside (see above); engineOpened follows.
    bool isEngineOpening() const { return engineOpening; }
    // The window that draws the picture has drawn a frame with libmpv's handle, so the video item's
    // render context exists: what the session asked libmpv meanwhile (the start-up load) goes now.
    void pictureSurfaceReady();

    // The last session window built in the process; null once it is gone. The program and the
    // video item do not look the window up here: the program takes it from the interface it
    // loaded, and the window hands its engine to the video item itself.
    static MpvPlayer *current();

    static std::span<const PropertyRow> propertyTable() { return PlaybackSession::propertyTable(); }
    static bool isHandledKey(int key) { return PlaybackSession::isHandledKey(key); }
    static QString mpvKeyName(int key) { return PlaybackSession::mpvKeyName(key); }
    static QString mpvKeyName(int key, Qt::KeyboardModifiers modifiers)
    {
        return PlaybackSession::mpvKeyName(key, modifiers);
    }

    PlaybackSession *getSession() const { return session; }
    QString videoFormFallback() const { return fallbackFrom; }
    VideoForm::Notice videoFormFallbackNotice() const { return fallbackNotice; }
    // The form the video is shown in now (the stage lays itself out by it).
    VideoForm *videoForm() const { return form; }
    QWindow *videoSurface() const { return surface.get(); }
    // The top-level window the session lives in: the one its window is embedded in, or, when its
    // window is not shown (the video item or the video surface lies in that window), the one it
    // belongs to (its transient parent). Null when it has neither.
    QWindow *hostWindow() const;

    // The libmpv instance of the session; null when it has none.
    Q_INVOKABLE Mpv *getMpv() const;

signals:
    // The engine opened aside is there (getMpv()), or failed ("Init mpv failed!"). Once.
    void engineOpened();

private:
    void connectSession();
    // The window's part of the settings message: its state and its rectangle on the screen.
    void reportWindow(UpdatePlayerConfig &config) const;

    // Gives the session `pending` now; its handle is made by createEngineAside once libmpv is open.
    void openEngineAside(PendingEngine *pending, const Mpv::Options &options, const QList<Mpv::Observed> &observed);
    void createEngineAside();

    QString fallbackFrom;
    VideoForm::Notice fallbackNotice = VideoForm::NoNotice;
    VideoForm *form = nullptr;
    // libmpv's own output draws here rather than into this Qt Quick window: a window without a
    // scene of its own has no render thread, OpenGL context nor frame buffers of Qt's beside
    // libmpv's. Deleted after the window has waited for libmpv to let go of it.
    std::unique_ptr<QWindow> surface;
    bool engineOpening = false;
    QPointer<PendingEngine> pendingEngine;
    Mpv::Options pendingOptions;
    QList<Mpv::Observed> pendingObserved;
};
