#pragma once
// PlaybackSession: the playback session of the player program, without a window.
//
// It takes the start-up records, has its libmpv engine made by the factory it is given, and
// starts playing the start-up item: playback information (from the start-up data or the server),
// the media source, the stream address, then the tracks once the engine has opened the file.
// Afterwards it mirrors the engine's properties, reports to the server, retries failed loads,
// moves to the next episode at the end of a file and ends on cleanup(). Where it stands is one
// Phase; the skip and danmaku helpers get its context pushed to them and answer with requests.
//
// MpvPlayer is the window the QML sees over it. What the QML sees of the session is declared once,
// in sessionface.list, from which the build makes the session's base PlaybackSessionFace (those
// values, their properties and signals) and the window's face. Everything runs on the GUI thread. Server calls
// are coroutines; every `play` renews a shared token so that answers for an older `play` change
// nothing, and every continuation checks that the session still exists.
#include "anime4k.h"
#include "item.h"
#include "mpv.h"
#include "mpvengine.h"
#include "mpvproperties.h"
#include "playbackdata.h"
#include "playbacksession_face.h"
#include "playerconfig.h"
#include "reportscheduler.h"
#include "retrypolicy.h"
#include "track.h"
#include "windowssleepblocker.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <variant>

#include <mpv/client.h>
#include <qcoro/qcorotask.h>

class Mpv;
namespace zelvo::player {
class Repository;
}
using zelvo::player::Repository;
class DanmuManager;
class SkipIntroOutroManager;
class SessionClock;
class SessionTimer;

class PlaybackSession : public PlaybackSessionFace
{
    Q_OBJECT

public:
    using VideoAspect = VideoAspectEnum::Value;

    // Last server report started; written when a report starts, never rolled back.
    using ReportStatus = ReportScheduler::Status;

    // Where the session stands. Exactly one at a time:
    //   Idle       nothing asked for yet, or the start-up records were unusable
    //   Resolving  waiting for the playback information of the item to play
    //   Loading    the stream was handed to the engine, which has not opened it yet
    //   Playing    the engine has opened the file (paused or buffering included)
    //   Retrying   the stream broke; it is loaded again after a short delay
    //   Stopped    the file was stopped (a switch of episode, or the end of the session)
    //   Failed     playback ended with an error the QML shows
    enum class Phase { Idle,
                       Resolving,
                       Loading,
                       Playing,
                       Retrying,
                       Stopped,
                       Failed };
    Q_ENUM(Phase)

    // Makes the engine for the options and observed properties given; null (or a throw) when
    // none can be made. The engine is owned by `parent`.
    using EngineFactory =
        std::function<MpvEngine *(QObject *parent, const Mpv::Options &options, const QList<Mpv::Observed> &observed)>;

    // Takes the start-up records as given (a missing one fails the configuration, as a missing
    // start-up file does). `clock` gives the session's timers (null: Qt's timers); it must
    // outlive the session.
    PlaybackSession(std::optional<PlayerConfig> config, std::optional<QtPlaybackData> data, EngineFactory engineFactory,
                    SessionClock *clock = nullptr, QObject *parent = nullptr);
    ~PlaybackSession() override;

    // One row of the session's libmpv property table, generated from libs/mpv/mpvproperties.list. A
    // property is either a plain mirror (its value lands in `member` of `mirrored`, then `changed`
    // is emitted), or has a handler with rules of its own, or is only observed or only written. A
    // mirror that older libmpv lacks also shows whether the running one has it (`available` of
    // `mirrored`, then `availableChanged`).
    using Mirror = std::variant<std::monostate, int MirroredState::*, double MirroredState::*, bool MirroredState::*,
                                QString MirroredState::*>;
    struct PropertyRow
    {
        MpvProp property;
        Mpv::Format format;
        bool observed;
        Mirror member;
        void (PlaybackSession::*changed)();
        void (PlaybackSession::*handler)(const QVariant &value);
        bool MirroredState::*available = nullptr;
        void (PlaybackSession::*availableChanged)() = nullptr;
    };
    static std::span<const PropertyRow> propertyTable();

    // The values the QML sees that the session computes (the others are its base's).
    int getOriginalSpeedUp() const override { return int(levels.originalSpeedUp); }
    bool isLibmpvMode() const override { return playerConfig.videoOut == PlayerCodes::VideoOutLibmpv; }

    // Read by the reporting, skip and danmaku code.
    std::optional<PlaybackInfo> getCurrentPlaybackInfo() const { return current.info; }
    std::optional<MediaSource> getCurrentSource() const { return current.source; }
    std::optional<QString> getCurrentUrl() const { return current.url; }
    std::optional<int> getCurrentStart() const { return current.start; }
    std::optional<QList<MediaSegment>> getMediaSegments() const { return skip.segments; }
    std::optional<QString> getSeriesImdbId() const { return skip.seriesImdbId; }
    std::optional<QString> getSeriesTmdbId() const { return skip.seriesTmdbId; }
    std::optional<QString> getSeriesTvdbId() const { return skip.seriesTvdbId; }
    QtPlaybackData getPlaybackData() const { return playbackData; }
    // A stream is handed to the engine and not yet stopped or failed.
    bool isPlaybackActive() const
    {
        return sessionPhase == Phase::Loading || sessionPhase == Phase::Playing || sessionPhase == Phase::Retrying;
    }
    int getRetryCount() const { return retry.policy->count(); }
    const WindowsSleepBlocker &getSleepBlocker() const { return sleepBlocker; }
    ReportStatus getReportStatus() const { return reports->status(); }

    // The body of a server report as the session stands now (playbacksession_report.cpp).
    PlaybackProgressInfo buildProgressInfo(std::optional<QString> eventName = std::nullopt,
                                           std::optional<int> atPosition = std::nullopt) const;
    // The settings and window message the configuration timer sends.
    UpdatePlayerConfig currentPlayerConfigUpdate() const;

    // What happens after the last episode ends normally; the application quits unless replaced.
    void setQuitHandler(std::function<void()> handler) { quitHandler = std::move(handler); }

    MpvEngine *engine() const { return mpv; }
    // Ends the engine now (libmpv shuts down in the background); the session stays readable and
    // does nothing more with libmpv.
    void releaseEngine();
    Phase phase() const { return sessionPhase; }
    // Adds what the window knows (its geometry and state) to the settings message.
    void setWindowReporter(std::function<void(UpdatePlayerConfig &)> reporter) { windowReporter = std::move(reporter); }
    Q_INVOKABLE void loadFile(const QString &url);
    Q_INVOKABLE void unpause();
    Q_INVOKABLE void setSeekingPosition(int position);
    Q_INVOKABLE void addSubtitle(const QUrl &fileUrl);
    Q_INVOKABLE QStringList getAvailableFonts() const;
    Q_INVOKABLE void setVideoAspect(VideoAspect type);
    Q_INVOKABLE bool skipPrevious();
    Q_INVOKABLE bool skipNext();
    Q_INVOKABLE void switchEpisode(const Item &episode);
    // The neighbours of the playing item in `episodes`; undefined in QML when there is none.
    Q_INVOKABLE QVariant getPreviousEpisode() const;
    Q_INVOKABLE QVariant getNextEpisode() const;
    std::optional<Item> previousEpisode() const;
    std::optional<Item> nextEpisode() const;
    Q_INVOKABLE QString getPlaylistImageUrl(const Item &episode, int maxWidth, int maxHeight) const;
    Q_INVOKABLE void cleanup();

    // Messages to the app on standard output (playbacksession_report.cpp).
    Q_INVOKABLE void launchSuccess();
    Q_INVOKABLE void updateSubtitleStyleConfig();
    Q_INVOKABLE void updateDanmuConfig();
    // The danmaku settings message from the danmaku layer's current settings and visibility.
    void updateDanmuConfig(const DanmuConfig &current, bool visible);

    // Run-time settings (playbacksession_settings.cpp): each writes one libmpv property or sends one
    // command, and does nothing while libmpv is absent.
    Q_INVOKABLE void seekTo(int seconds);
    Q_INVOKABLE void seekBy(int seconds);
    Q_INVOKABLE void seekPreviousChapter();
    Q_INVOKABLE void seekNextChapter();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void setSpeed(double value);
    Q_INVOKABLE void setVolume(int value);
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void setAudioTrack(const Track &track);
    Q_INVOKABLE void setSubtitleTrack(const Track &track);
    Q_INVOKABLE void setSecondarySubtitleTrack(const Track &track);
    Q_INVOKABLE void setSubDelay(double seconds);
    Q_INVOKABLE void setSecondarySubDelay(double seconds);
    Q_INVOKABLE void setSubFontSize(int value);
    Q_INVOKABLE void setSubPos(int value);
    Q_INVOKABLE void setSecondarySubPos(int value);
    Q_INVOKABLE void setSubBorderSize(int value);
    Q_INVOKABLE void setSubShadowOffset(int value);
    Q_INVOKABLE void setSubScale(double value);
    Q_INVOKABLE void setSubBold(bool value);
    Q_INVOKABLE void setSubAssOverride(const QString &value);
    Q_INVOKABLE void setSecondarySubAssOverride(const QString &value);
    Q_INVOKABLE void setSubFont(const QString &value);
    Q_INVOKABLE void setAnime4K(Anime4KEnum::Value mode);
    Q_INVOKABLE void toggleStatsShown();
    Q_INVOKABLE void setCursorVisible(bool visible);
    Q_INVOKABLE void updateWindowInfo();

    // Keyboard control (playbacksession_keys.cpp): the keys the session handles itself, and libmpv's
    // name of any other key with the modifiers held now (empty: not sent).
    static bool isHandledKey(int key);
    static QString mpvKeyName(int key);
    static QString mpvKeyName(int key, Qt::KeyboardModifiers modifiers);

    // Ends the playing phase with an error the QML shows.
    void setErrorMessage(const QString &text);
    // Stops the current file; onDone runs once nothing more is due for it.
    void stopPlayback(std::function<void()> onDone = {});

signals:
    // The last file has ended: the window goes at once, the session ends in the background.
    void hideRequested();
    void phaseChanged();

public slots:
    // Keys from the key filter (playbacksession_keys.cpp).
    void onKeyPressed(int key);
    void onKeyReleased(int key);
    void onShortPress(int key);
    void onLongPressStarted(int key);
    void onLongPressFinished(int key);
    void onKeyRepeating(int key);

private slots:
    void onUpdatePlaystatusProgress();
    void onUpdatePlaystatusLoadingTimeout();
    void onUpdatePlayerConfig();

private:
    void construct(std::optional<PlayerConfig> config, std::optional<QtPlaybackData> data,
                   const EngineFactory &engineFactory);
    bool initConfig(std::optional<PlayerConfig> config, std::optional<QtPlaybackData> data);
    bool initMpv(const EngineFactory &engineFactory);
    // Plays the start-up item: its playback information, then the stream.
    void startPlayback();
    void setPhase(Phase phase);
    QCoro::Task<> play(Item playItem, std::optional<PlaybackInfo> playbackInfo, std::optional<int> startPosition,
                       std::optional<QString> mediaSourceId, std::optional<int> sourceIndex,
                       std::optional<QString> sourceName, bool unused = false);
    void onPlaybackInfo(const std::shared_ptr<bool> &token, std::optional<PlaybackInfo> info,
                        std::optional<QString> mediaSourceId, std::optional<int> sourceIndex,
                        std::optional<QString> sourceName, std::optional<int> startPosition);
    void playSource(const MediaSource &source, std::optional<int> startPosition);
    void loadUrl(const QString &url, std::optional<int> startPosition);
    QString buildStreamUrl(const Item &forItem, const MediaSource &source) const;
    QCoro::Task<> loadItemDetails();
    QCoro::Task<> loadEpisodes(Item forItem);
    QCoro::Task<> loadMediaSegments();
    void startLoading();
    // Hands the skip manager what its ranges are computed from.
    void pushSkipContext();

    // libmpv's change of an observed property (an invalid value: changed, without a value),
    // dispatched through the property table.
    void onMpvProperty(const QString &name, const QVariant &value);
    // Writes a property: a bool as yes/no, a number as a number, anything else as text. Nothing
    // is written to a property the running libmpv lacks.
    void setMpvProperty(MpvProp property, const QVariant &value);
    // Shows which of the mirrored properties that older libmpv lacks the running one has.
    void showEngineSupport();
    void onTrackList(const QVariant &value);
    void onTimePos(const QVariant &value);
    void onTimePosFull(const QVariant &value);
    void onDuration(const QVariant &value);
    void onVolume(const QVariant &value);
    void onSubFont(const QVariant &value);
    void onSpeed(const QVariant &value);
    void onPause(const QVariant &value);
    void onBuffering(const QVariant &value);
    void onEndFile(mpv_end_file_reason reason, int error);
    void onFileLoaded();
    void onPlaybackRestarted();
    void onHook(const QString &name);
    // libmpv could not start the video output: the session ends with an error, without retrying.
    void onVideoOutputFailed();
    void updateTracks();
    void selectTracks();
    void rememberTrackChoice();
    void setLoading(bool value);
    void restartConfigTimer();
    void setTrackProperty(MpvProp property, const Track &track);
    void danmuToggleVisible();
    void danmuClear();

    // Server reports and messages to the app (playbacksession_report.cpp).
    // `restartedAt`: the position when playback (re)started, which the report carries.
    QCoro::Task<> updatePlayStatusPlaying(int restartedAt);
    QCoro::Task<> updatePlayStatusPaused();
    QCoro::Task<> updatePlayStatusProgress();
    QCoro::Task<> updatePlayStatusStopped(std::function<void()> onDone);
    void sendUpdatePlayerConfig(const UpdatePlayerConfig &config);
    void sendTraktHistory();
    void flushPlayerConfig();
    void finishSession();

    // The stream of the latest `play`. Every `play` renews the token, so that answers and reloads
    // for an older one change nothing.
    struct Current
    {
        std::shared_ptr<bool> token = std::make_shared<bool>(true);
        std::optional<PlaybackInfo> info;
        std::optional<MediaSource> source;
        std::optional<QString> url;
        std::optional<int> start;   // seconds
    };
    // The reloads of a stream that broke.
    struct Retry
    {
        std::unique_ptr<RetryPolicy> policy;
        // libmpv could not open the last file it was given (its tracks are not remembered).
        bool loadFailed = false;
    };
    // A track asked for: its place among the source's streams of its kind (-1: off), its language.
    struct TrackRequest
    {
        std::optional<int> index;
        std::optional<QString> language;
    };
    // The choice of tracks for the file opening: what was asked for (the start-up record's, then the
    // user's last choice), and when the choice can be made.
    struct TrackChoice
    {
        TrackRequest audio;
        TrackRequest subtitle;
        TrackRequest secondarySubtitle;
        // A non-empty track list arrived since the last loading hook (it belongs to the file opening).
        bool listSinceLoad = false;
        // The loading hook came before the opened file's track list: the choice waits for the list.
        bool pending = false;
        // The subtitle chosen for the opening file is an external stream libmpv is still fetching:
        // its place in subtitleTracks, which the start report gives unless libmpv lists a selected
        // subtitle.
        std::optional<int> subtitleOnItsWay;
    };
    // What the skip ranges are computed from beside the item and the settings.
    struct SkipSources
    {
        std::optional<QList<MediaSegment>> segments;
        std::optional<QString> seriesImdbId;
        std::optional<QString> seriesTmdbId;
        std::optional<QString> seriesTvdbId;
    };
    // The speed and volume to go back to.
    struct Levels
    {
        int volumeBeforeMute = 50;
        // The speed before the long press of the right key; -1: none.
        double originalSpeedUp = -1.0;
        // libmpv has reported the volume at least once (before that `volume` is only the start value).
        bool volumeReported = false;
    };

    // The engine and the objects the session works with.
    MpvEngine *mpv = nullptr;
    Repository *repository = nullptr;
    DanmuManager *danmuManager = nullptr;
    SkipIntroOutroManager *skipIntroOutroManager = nullptr;
    SessionClock *clock = nullptr;
    std::function<void(UpdatePlayerConfig &)> windowReporter;
    std::function<void()> quitHandler;

    Phase sessionPhase = Phase::Idle;
    QtPlaybackData playbackData;
    WindowsSleepBlocker sleepBlocker;
    Current current;
    Retry retry;
    TrackChoice choice;
    // libmpv's last reported track list, parsed; audioTracks and subtitleTracks are built from it.
    QList<Track> mpvTracks;
    SkipSources skip;
    Levels levels;
    // libmpv's names of the keys it was sent a key-down for and no key-up yet, by key code.
    QHash<int, QString> mpvKeysDown;

    // Reports and the settings message.
    // Progress every 11 s (the period starting again at each change of pause or loading) and 1 s
    // after loading ended.
    std::unique_ptr<ReportScheduler> reports;
    // The file opened and its start report waits for playback to start.
    bool startReportDue = false;
    SessionTimer *configTimer = nullptr;

    // While the session waits (for the playback information, the stream to open, the cache to
    // fill) and nothing comes for the receive time-out, the user is told so once; each sign of
    // data (the answer, a growing cache) starts the wait again.
    SessionTimer *stallTimer = nullptr;
    int stallBufferPos = 0;
    void watchForData();
    void dataArrived();
    void onNothingCame();
};
