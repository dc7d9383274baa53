#pragma once
// MpvPlayer: the window of the player program's playback session, as the QML sees it.
//
// The QML main window creates exactly one. It makes the PlaybackSession, which holds every rule
// of playback, and gives it an engine over libmpv: drawing into this window, or only through a
// render context (MpvVideoItem). Its properties, invokables and signals are the session's,
// forwarded (those of the mirrored libmpv values by its generated base, MpvPlayerMirrors); what is its own is the window: its native handle for libmpv, its geometry in the
// settings message, hiding it when the last file has ended, and the keys of the key filter.
// When libmpv draws through a render context this window is not shown: the video item lies in the
// scene of the window it belongs to, whose geometry it reports and which it hides.

#include "mpv.h"
#include "pendingengine.h"
#include "mpvplayer_mirrors.h"
#include "playbacksession.h"

#include <QQuickWindow>

#include <memory>

class MpvPlayer : public MpvPlayerMirrors
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ getLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool paused READ getPaused NOTIFY pausedChanged)
    Q_PROPERTY(int position READ getPosition NOTIFY positionChanged)
    Q_PROPERTY(int duration READ getDuration NOTIFY durationChanged)
    Q_PROPERTY(int seekingPosition READ getSeekingPosition WRITE setSeekingPosition NOTIFY seekingPositionChanged)
    Q_PROPERTY(double speed READ getSpeed WRITE setSpeed NOTIFY speedChanged)
    Q_PROPERTY(int volume READ getVolume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(QList<Track> audioTracks READ getAudioTracks NOTIFY tracksChanged)
    Q_PROPERTY(QList<Track> subtitleTracks READ getSubtitleTracks NOTIFY tracksChanged)
    Q_PROPERTY(QString subFont READ getSubFont NOTIFY subFontChanged)
    Q_PROPERTY(VideoAspectEnum::Value videoAspect READ getVideoAspect WRITE setVideoAspect NOTIFY videoAspectChanged)
    Q_PROPERTY(Anime4KEnum::Value anime4k READ getAnime4K WRITE setAnime4K NOTIFY anime4KChanged)
    Q_PROPERTY(PlayerConfig playerConfig READ getPlayerConfig CONSTANT)
    Q_PROPERTY(Item item READ getItem NOTIFY itemChanged)
    Q_PROPERTY(QList<Item> episodes READ getEpisodes NOTIFY episodesChanged)
    Q_PROPERTY(int originalSpeedUp READ getOriginalSpeedUp NOTIFY originalSpeedUpChanged)
    Q_PROPERTY(QString errorMessage READ getErrorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(bool isLibmpvMode READ isLibmpvMode CONSTANT)
    Q_PROPERTY(bool videoStarted READ getVideoStarted NOTIFY videoStartedChanged)
    Q_PROPERTY(bool engineOpening READ isEngineOpening NOTIFY engineOpened)

public:
    using VideoAspect = VideoAspectEnum::Value;
    using ReportStatus = PlaybackSession::ReportStatus;
    using PropertyRow = PlaybackSession::PropertyRow;

    // Reads the start-up records through StartupDataHelper.
    explicit MpvPlayer(QWindow *parent = nullptr);
    // Takes the start-up records as given (a missing one fails the configuration, as a missing
    // start-up file does). `clock` gives the session's timers (null: Qt's timers); it must
    // outlive the session.
    MpvPlayer(std::optional<PlayerConfig> config, std::optional<QtPlaybackData> data, QWindow *parent = nullptr,
              SessionClock *clock = nullptr);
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

    bool getLoading() const { return session->getLoading(); }
    bool getPaused() const { return session->getPaused(); }
    int getPosition() const { return session->getPosition(); }
    int getDuration() const { return session->getDuration(); }
    int getSeekingPosition() const { return session->getSeekingPosition(); }
    double getSpeed() const { return session->getSpeed(); }
    int getVolume() const { return session->getVolume(); }
    QList<Track> getAudioTracks() const { return session->getAudioTracks(); }
    QList<Track> getSubtitleTracks() const { return session->getSubtitleTracks(); }
    QString getSubFont() const { return session->getSubFont(); }
    VideoAspect getVideoAspect() const { return session->getVideoAspect(); }
    Anime4KEnum::Value getAnime4K() const { return session->getAnime4K(); }
    PlayerConfig getPlayerConfig() const { return session->getPlayerConfig(); }
    Item getItem() const { return session->getItem(); }
    QList<Item> getEpisodes() const { return session->getEpisodes(); }
    int getOriginalSpeedUp() const { return session->getOriginalSpeedUp(); }
    QString getErrorMessage() const { return session->getErrorMessage(); }
    bool isLibmpvMode() const { return session->isLibmpvMode(); }
    bool getVideoStarted() const { return session->getVideoStarted(); }

    std::optional<PlaybackInfo> getCurrentPlaybackInfo() const { return session->getCurrentPlaybackInfo(); }
    std::optional<MediaSource> getCurrentSource() const { return session->getCurrentSource(); }
    std::optional<QString> getCurrentUrl() const { return session->getCurrentUrl(); }
    std::optional<int> getCurrentStart() const { return session->getCurrentStart(); }
    std::optional<QList<MediaSegment>> getMediaSegments() const { return session->getMediaSegments(); }
    std::optional<QString> getSeriesImdbId() const { return session->getSeriesImdbId(); }
    std::optional<QString> getSeriesTmdbId() const { return session->getSeriesTmdbId(); }
    std::optional<QString> getSeriesTvdbId() const { return session->getSeriesTvdbId(); }
    QtPlaybackData getPlaybackData() const { return session->getPlaybackData(); }
    bool isPlaybackActive() const { return session->isPlaybackActive(); }
    int getRetryCount() const { return session->getRetryCount(); }
    const WindowsSleepBlocker &getSleepBlocker() const { return session->getSleepBlocker(); }
    ReportStatus getReportStatus() const { return session->getReportStatus(); }
    PlaybackSession::Phase phase() const { return session->phase(); }

    PlaybackProgressInfo buildProgressInfo(std::optional<QString> eventName = std::nullopt,
                                           std::optional<int> atPosition = std::nullopt) const
    {
        return session->buildProgressInfo(eventName, atPosition);
    }
    UpdatePlayerConfig currentPlayerConfigUpdate() const { return session->currentPlayerConfigUpdate(); }
    void setQuitHandler(std::function<void()> handler) { session->setQuitHandler(std::move(handler)); }
    std::optional<Item> previousEpisode() const { return session->previousEpisode(); }
    std::optional<Item> nextEpisode() const { return session->nextEpisode(); }
    void updateDanmuConfig(const DanmuConfig &current, bool visible) { session->updateDanmuConfig(current, visible); }
    void setErrorMessage(const QString &text) { session->setErrorMessage(text); }
    void stopPlayback(std::function<void()> onDone = {}) { session->stopPlayback(std::move(onDone)); }

    // The libmpv instance of the session; null when it has none.
    Q_INVOKABLE Mpv *getMpv() const;
    Q_INVOKABLE void loadFile(const QString &url) { session->loadFile(url); }
    Q_INVOKABLE void unpause() { session->unpause(); }
    Q_INVOKABLE void setSeekingPosition(int position) { session->setSeekingPosition(position); }
    Q_INVOKABLE void addSubtitle(const QUrl &fileUrl) { session->addSubtitle(fileUrl); }
    Q_INVOKABLE QStringList getAvailableFonts() const { return session->getAvailableFonts(); }
    Q_INVOKABLE void setVideoAspect(VideoAspect type) { session->setVideoAspect(type); }
    Q_INVOKABLE bool skipPrevious() { return session->skipPrevious(); }
    Q_INVOKABLE bool skipNext() { return session->skipNext(); }
    Q_INVOKABLE void switchEpisode(const Item &episode) { session->switchEpisode(episode); }
    Q_INVOKABLE QVariant getPreviousEpisode() const { return session->getPreviousEpisode(); }
    Q_INVOKABLE QVariant getNextEpisode() const { return session->getNextEpisode(); }
    Q_INVOKABLE QString getPlaylistImageUrl(const Item &episode, int maxWidth, int maxHeight) const { return session->getPlaylistImageUrl(episode, maxWidth, maxHeight); }
    Q_INVOKABLE void cleanup() { session->cleanup(); }
    Q_INVOKABLE void launchSuccess() { session->launchSuccess(); }
    Q_INVOKABLE void updateSubtitleStyleConfig() { session->updateSubtitleStyleConfig(); }
    Q_INVOKABLE void updateDanmuConfig() { session->updateDanmuConfig(); }
    Q_INVOKABLE void seekTo(int seconds) { session->seekTo(seconds); }
    Q_INVOKABLE void seekBy(int seconds) { session->seekBy(seconds); }
    Q_INVOKABLE void seekPreviousChapter() { session->seekPreviousChapter(); }
    Q_INVOKABLE void seekNextChapter() { session->seekNextChapter(); }
    Q_INVOKABLE void pause() { session->pause(); }
    Q_INVOKABLE void togglePause() { session->togglePause(); }
    Q_INVOKABLE void setSpeed(double value) { session->setSpeed(value); }
    Q_INVOKABLE void setVolume(int value) { session->setVolume(value); }
    Q_INVOKABLE void toggleMute() { session->toggleMute(); }
    Q_INVOKABLE void setAudioTrack(const Track &track) { session->setAudioTrack(track); }
    Q_INVOKABLE void setSubtitleTrack(const Track &track) { session->setSubtitleTrack(track); }
    Q_INVOKABLE void setSecondarySubtitleTrack(const Track &track) { session->setSecondarySubtitleTrack(track); }
    Q_INVOKABLE void setSubFont(const QString &value) { session->setSubFont(value); }
    Q_INVOKABLE void setAnime4K(Anime4KEnum::Value mode) { session->setAnime4K(mode); }
    Q_INVOKABLE void toggleStatsShown() { session->toggleStatsShown(); }
    Q_INVOKABLE void setCursorVisible(bool visible) { session->setCursorVisible(visible); }
    Q_INVOKABLE void updateWindowInfo() { session->updateWindowInfo(); }

signals:
    void loadingChanged();
    void pausedChanged();
    void positionChanged();
    void durationChanged();
    void volumeChanged();
    void seekingPositionChanged();
    void speedChanged();
    void tracksChanged();
    void subFontChanged();
    void videoAspectChanged();
    void anime4KChanged();
    void itemChanged();
    void episodesChanged();
    void originalSpeedUpChanged();
    void errorMessageChanged();
    void videoStartedChanged();
    void cleanupDone();
    // The engine opened aside is there (getMpv()), or failed ("Init mpv failed!"). Once.
    void engineOpened();
    void requestExitFullscreen();
    void requestFullscreenToggle();

private:
    void connectSession();
    // The top-level window the session lives in: the one its window is embedded in, or, when its
    // window is not shown (the video item draws in that window's scene), the one it belongs to
    // (its transient parent). Null when it has neither.
    QWindow *hostWindow() const;
    // The window's part of the settings message: its state and its rectangle on the screen.
    void reportWindow(UpdatePlayerConfig &config) const;

    // Gives the session `pending` now; its handle is made by createEngineAside once libmpv is open.
    void openEngineAside(PendingEngine *pending, const Mpv::Options &options, const QList<Mpv::Observed> &observed);
    void createEngineAside();

    bool engineOpening = false;
    QPointer<PendingEngine> pendingEngine;
    Mpv::Options pendingOptions;
    QList<Mpv::Observed> pendingObserved;
};
