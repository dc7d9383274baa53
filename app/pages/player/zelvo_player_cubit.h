#pragma once
// `ZelvoPlayerCubit`: the state holder of the in-app player page, and the whole logic of its
// playback session. It starts the file on the player engine (`MpvEngine`), turns the engine's
// property changes into state, chooses the audio and subtitle tracks, retries failed loads, moves
// to the next or previous episode, reports the playback to the server (start, pause and unpause,
// progress, stop), saves the speed and the volume to the settings and tells the screen when to
// leave (`exit`). The screen and its controls only show the state and call the operations.

#include "common/state/cubit.h"
#include "models/local/emby_server.h"
#include "models/local/play_status.h"
#include "models/local/playback_data.h"
#include "models/local/stream_language.h"
#include "models/local/track.h"
#include "models/remote/item_list.h"
#include "models/remote/media_source.h"
#include "models/remote/media_stream.h"
#include "models/remote/playback_body.h"
#include "models/remote/playback_info.h"
#include "mpv.h"
#include "mpvengine.h"
#include "mpvproperties.h"
#include "reportscheduler.h"
#include "retrypolicy.h"
#include "timersource.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct ZelvoPlayerState
{
    using Duration = std::chrono::milliseconds;

    Item item;
    std::optional<PlaybackInfo> playbackInfo;
    std::optional<MediaSource> mediaSource;
    std::optional<QList<Item>> episodes;
    bool isLoading = false;
    Duration pos{0};
    Duration duration{0};                 // zero until the engine reports it
    std::optional<Duration> seekingPos;   // while the seek slider is dragged
    Duration bufferPos{0};
    qint64 bufferSpeed = 0;   // bytes per second
    bool paused = false;
    double speed = 1.0;
    qint64 volume = 100;
    QList<Track> subtitleTracks;   // the "none" entry first
    QList<Track> audioTracks;      // the "none" entry first
    bool exit = false;

    bool operator==(const ZelvoPlayerState &other) const;
};

class ZelvoPlayerCubit : public Cubit<ZelvoPlayerState>
{
    Q_OBJECT

public:
    using Duration = std::chrono::milliseconds;

    // The 1 s retry delay and the 300 ms volume save run on `timers`.
    ZelvoPlayerCubit(EmbyServer server, PlaybackData data, QObject *parent = nullptr,
                     TimerSource &timers = TimerSource::system());
    ~ZelvoPlayerCubit() override;

    const EmbyServer &server() const { return _server; }
    const PlaybackData &playbackData() const { return _data; }
    PlayStatus playStatus() const;
    const std::optional<PlaybackBody> &lastBody() const { return _lastBody; }

    // The keep-screen-awake lock of the process: switched on while a session exists. Tests and
    // platforms without one leave it unset.
    static void setKeepScreenAwake(std::function<void(bool on)> lock);

    // The properties the session follows, in text form: the engine observes them from its start.
    static QList<Mpv::Observed> observedProperties();
    // Follows `engine`'s changes, hooks and ends of files and writes the start-up properties,
    // once before the first play. `videoOutputInWindow`: whether mpv draws into a window of its
    // own (gpu, gpu-next) rather than through the page's scene; by default as the settings say
    // (the screen may play in another form than the settings choose, where the running desktop
    // cannot show the controls over that one).
    void init(MpvEngine *engine, std::optional<bool> videoOutputInWindow = std::nullopt);
    // The screen lets go of the engine before it closes the holder: from then on nothing is
    // sent to the engine nor taken from it, only the stop report goes to the server.
    void releasePlayer();

    struct PlayOptions
    {
        std::optional<PlaybackInfo> playbackInfo;
        std::optional<Duration> position;
        std::optional<QString> sourceId;
        std::optional<qint64> sourceIndex;
        std::optional<QString> sourceName;
    };
    QCoro::Task<void> play(Item item, PlayOptions options = {});
    QCoro::Task<void> getEpisodes(Item item);

    void togglePaused();
    void pause();
    void unPause();
    void seekTo(Duration position);
    void forward();
    void rewind();
    void setSeekingPos(std::optional<Duration> position);
    void setVolume(qint64 volume);
    void setSpeed(double speed);
    void setAudioTrack(const Track &track);
    void setSubtitleTrack(const Track &track);
    std::optional<Item> getNextEpisode() const;
    std::optional<Item> getPreviousEpisode() const;
    bool skipNext();
    bool skipPrevious();
    void switchEpisode(const Item &episode);
    void stop();
    void exit();
    // Stop report, keep-screen-awake off, then the holder closes.
    void closeSession();
    // Runs one mpv command on the engine (the statistics overlay of the controls).
    void command(const QStringList &arguments);

    // A copy of `tracks` (mpv's tracks of `type`, in mpv's order) with the server's `streams` of
    // the same kind (in the source's order) attached: the embedded ones in order when mpv reports
    // as many embedded tracks as the server lists, the external ones to the track loaded from the
    // stream's address. With `addMissing`, an external stream mpv has not loaded gets an entry of
    // its own (id -1) at the end. Streams that do not say whether they are external take no part.
    QList<Track> _applyTrackMediaStream(const QString &type, const QList<Track> &tracks,
                                        const QList<MediaStream> &streams, bool addMissing) const;

    // The report body from the current state (`position`: else the state's `pos`).
    PlaybackBody _buildBody(std::optional<EventName> event, std::optional<Duration> position = std::nullopt) const;

protected:
    void onClose() override;

private:
    struct Load
    {
        QString itemId;
        MediaSource source;
        std::optional<Duration> position;
    };

    void _update(const std::function<void(ZelvoPlayerState &)> &change);
    void _play(const QString &itemId, const MediaSource &source, std::optional<Duration> position);
    // Takes libmpv's track list; false when it holds no track.
    bool _updateTracks(const QString &text);
    void _initSelectedTracks();
    void _rememberTracks();
    void _onProperty(MpvProp property, const QString &value);
    void _onHook(const QString &name);
    void _onPreloaded();
    void _onEndFile(int reason, int error);
    void _retryPlay(Duration position);
    std::optional<qsizetype> _episodeStep(int step) const;
    void _onTimePos(const QString &value);
    void _onLoadingChanged(const QString &value);
    void _updatePlayStatusPlaying();
    void _updatePlayStatusPaused(bool paused);
    void _updatePlayStatusProgress();
    void _updatePlayStatusStopped();
    void _send(PlaybackBody body, std::optional<QString> path, bool updateLastWatched = false);
    QCoro::Task<void> _report(EmbyServer server, PlaybackBody body, std::optional<QString> path,
                              bool updateLastWatched);
    void _setProperty(const QString &name, const QString &value);
    void _command(const QStringList &arguments);
    void _showToast(const QString &text);

    EmbyServer _server;
    PlaybackData _data;
    TimerSource &_timers;
    QPointer<MpvEngine> _player;
    std::unique_ptr<TimerSource::Timer> _volumeSaver;
    RetryPolicy _retries;
    // Progress is due after floor(speed x 10) s of playback position, in either direction.
    ReportScheduler _reports;
    qint64 _pendingVolume = 100;

    bool _loadFailed = false;
    // libmpv's track list as it last arrived, and whether the file being loaded has sent its own
    // (every opened file has a track; an empty list is the one of the file before it going). The
    // list usually arrives before "on_preloaded"; should it still be on its way, what the hook
    // does waits for it.
    QString _trackList;
    bool _tracksSinceLoad = false;
    bool _preloadPending = false;
    // mpv draws into a window of its own (gpu, gpu-next) rather than through the page's scene.
    bool _videoOutputInWindow = false;
    // The video output started (mpv's name for it), empty while none has; whether the file being
    // loaded has a picture.
    QString _videoOutput;
    bool _loadHasVideo = false;

    // The track choice carried from one file to the next.
    std::optional<qint64> _audioIndex;
    std::optional<qint64> _subtitleIndex;
    std::optional<QString> _audioLang;
    std::optional<QString> _subtitleLang;

    std::optional<Load> _load;
    // The source of the file mpv has loaded (set as it is preloaded). Remembering the tracks at
    // its unload pairs them with this one: a skip's "stop" may be unloaded only after the next
    // episode's source has become the state's.
    std::optional<MediaSource> _loadedSource;
    qint64 _loadStartedUs = 0;   // microseconds since the epoch; 0 while nothing was loaded

    std::optional<PlaybackBody> _lastBody;
    bool _keepAwake = false;
};
