/*
 * Keeps the state of one playback session in step with an mpv engine and reports it to an Emby
 * server. Requests go out as asynchronous properties and commands; the engine's signals come back
 * through _onProperty, _onHook and _onEndFile, and _update turns them into a new state. play()
 * finds a source, _play() loads it, and _onPreloaded() chooses tracks and reports the start.
 * Positions then drive progress reports, and the end of the file leads to a retry, the next
 * episode or the exit flag. init() has to come before play(), because requests made without an
 * engine are dropped silently.
 */
#include "pages/player/zelvo_player_cubit.h"
#include "pages/player/player_choice.h"
#include "mpvproperties.h"
#include "common/state/holder_guard.h"
#include "episodecursor.h"
#include "tracklist.h"

#include "common/global/app_config_cubit.h"
#include "common/network/emby_urls.h"
#include "common/network/error_toast.h"
#include "common/network/http_util.h"
#include "common/network/repository.h"
#include "common/state/emby_server_cubit.h"
#include "common/state/stop_reports.h"
#include "s.h"
#include "utils/date_time.h"

#include <QUrl>

#include <algorithm>
#include <cmath>
#include <exception>

using namespace std::chrono_literals;

namespace {

// Wait between a volume change and its saving. The timer's callback reads _pendingVolume when it
// runs, so it stores the latest value and not the one that started the wait.
constexpr auto kVolumeSaveDelay = 300ms;
// The server counts time in ticks of 100 ns: 1500 ms become 15,000,000 ticks.
constexpr qint64 kTicksPerMs = 10000;

// A progress report is due after floor(speed x 10) s of playback position: 10 s at 1.0, 12 s at
// 1.25, 5 s at 0.5, 20 s at 2.0.
ReportScheduler::Cadence progressByPosition()
{
    ReportScheduler::Cadence cadence;
    cadence.step = [](double speed) { return std::chrono::seconds(qint64(std::floor(speed * 10.0))); };
    cadence.progressBeforeStart = true;
    return cadence;
}

// libmpv's list as this player reads it: an entry without an id, or with a value of another form,
// is left out; "main-selection" is kept as it is.
constexpr TrackListRules kTrackListRules{.dropWithoutId = true, .strict = true, .mainSelectionIsSecondary = false};

// Leaves mediaStream unset: mpv knows nothing of the server's streams, and _applyTrackMediaStream
// fills it in afterwards.
Track trackFromMpv(const MpvTrack &entry)
{
    Track track;
    track.id = entry.id;
    track.type = entry.type;
    track.title = entry.title;
    track.lang = entry.lang;
    track.selected = entry.selected;
    track.secondarySelected = entry.secondarySelected;
    track.mainSelection = entry.mainSelection;
    track.external = entry.external;
    track.externalFilename = entry.externalFilename;
    return track;
}

// One lock for the whole process, created on first use and empty until setKeepScreenAwake installs
// something. Callers test it first, since calling an empty std::function throws.
std::function<void(bool)> &keepScreenAwakeLock()
{
    static std::function<void(bool)> lock;
    return lock;
}

// Compares field by field, the paired stream included, so a track that only gained its mediaStream
// counts as changed. A new field of Track has to be added here too.
bool sameTrack(const Track &a, const Track &b)
{
    return a.id == b.id && a.type == b.type && a.title == b.title && a.lang == b.lang && a.selected == b.selected
        && a.secondarySelected == b.secondarySelected && a.mainSelection == b.mainSelection
        && a.external == b.external && a.externalFilename == b.externalFilename && a.mediaStream == b.mediaStream;
}

// The sizes are compared first because this form of std::equal takes the length from a alone and
// would read past the end of a shorter b.
bool sameTracks(const QList<Track> &a, const QList<Track> &b)
{
    return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin(), sameTrack);
}

// Two infos are the same when session id and sources agree; two empty ones are the same as well.
// After the has_value() test, an empty a means that b is empty too, so b is not dereferenced then.
bool samePlaybackInfo(const std::optional<PlaybackInfo> &a, const std::optional<PlaybackInfo> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->playSessionId == b->playSessionId && a->mediaSources == b->mediaSources);
}

// mpv's times are seconds as real numbers; kept as whole milliseconds (truncated).
std::optional<std::chrono::milliseconds> readSeconds(const QString &text)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds))
        return std::nullopt;
    return std::chrono::milliseconds(qint64(std::trunc(seconds * 1000.0)));
}

// The first selected entry's position in the list minus one: -1 for the "none" entry, -2 for an
// empty list.
qint64 reportIndex(const QList<Track> &tracks)
{
    // The list starts with the "none" entry that _updateTracks puts there, hence the minus one:
    // with none, A and B in the list and B selected, i is 2 and the result is 1.
    for (qsizetype i = 0; i < tracks.size(); ++i)
        if (tracks.at(i).selected)
            return qint64(i) - 1;
    return -2;
}

// A real number as text with a fractional part even when it is whole ("1.0", "1.25").
QString cubitRealText(double value)
{
    QString text = QString::number(value, 'g', 15);
    // A text in exponent form such as "1e-05" is left alone: ".0" behind the exponent would stop
    // it from being a number.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// Only absolute http and https addresses go to the engine: anything else could make it open a
// local file or run a protocol handler.
bool isPlayableStreamUrl(const QString &url)
{
    // An empty text has no host and is refused here, which is how _play treats an address that
    // could not be built.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    // The text itself is tested besides the parsed scheme, because it is the text and not the QUrl
    // that _play hands to loadfile.
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && url.startsWith(scheme, Qt::CaseInsensitive);
}

// The result is the place within the given list, found by equality, and not the stream's own index
// field. The first equal stream wins.
std::optional<qint64> streamPosition(const QList<MediaStream> &streams, const MediaStream &stream)
{
    for (qsizetype i = 0; i < streams.size(); ++i)
        if (streams.at(i) == stream)
            return qint64(i);
    return std::nullopt;
}

}   // namespace

// Each state field that this class changes takes part. One left out would let two differing states
// pass as equal.
bool ZelvoPlayerState::operator==(const ZelvoPlayerState &o) const
{
    return item == o.item && samePlaybackInfo(playbackInfo, o.playbackInfo) && mediaSource == o.mediaSource
        && episodes == o.episodes && isLoading == o.isLoading && pos == o.pos && duration == o.duration
        && seekingPos == o.seekingPos && bufferPos == o.bufferPos && bufferSpeed == o.bufferSpeed
        && paused == o.paused && speed == o.speed && volume == o.volume
        && sameTracks(subtitleTracks, o.subtitleTracks) && sameTracks(audioTracks, o.audioTracks) && exit == o.exit;
}

// The base class is built before the members, so data.item is copied into the first state before
// _data takes the rest of data by move.
ZelvoPlayerCubit::ZelvoPlayerCubit(EmbyServer server, PlaybackData data, QObject *parent, TimerSource &timers)
    : Cubit<ZelvoPlayerState>(ZelvoPlayerState{data.item}, parent), _server(std::move(server)),
      _data(std::move(data)), _timers(timers), _retries(timers),
      _reports(
          progressByPosition(), [this](ReportScheduler::Due) { _updatePlayStatusProgress(); }, timers)
{
    // The caller's choices serve the first file; _rememberTracks replaces them when a file with
    // tracks is unloaded.
    _audioIndex = _data.audioStreamIndex;
    _subtitleIndex = _data.subtitleStreamIndex;
    _volumeSaver = _timers.createTimer(true, [this] {
        if (isClosed())
            return;
        if (AppConfigCubit *settings = AppConfigCubit::instance()) {
            auto saving = settings->update({.lastVolume = _pendingVolume});
            Q_UNUSED(saving);
        }
    });
    // Set even when no lock is installed. onClose clears it before releasing, so the release is
    // called at most once per object.
    _keepAwake = true;
    if (keepScreenAwakeLock())
        keepScreenAwakeLock()(true);
}

// close() has to be called from this destructor: once the base class destructor runs, a virtual
// call no longer reaches this class's onClose and the members it uses are gone.
ZelvoPlayerCubit::~ZelvoPlayerCubit()
{
    close();
}

// Objects that already exist do not call the new lock with true, only with false when they close,
// so it should be installed before the first player is created.
void ZelvoPlayerCubit::setKeepScreenAwake(std::function<void(bool)> lock)
{
    keepScreenAwakeLock() = std::move(lock);
}

void ZelvoPlayerCubit::onClose()
{
    // Closed without stop(): the report still goes out, with the position reached.
    _updatePlayStatusStopped();
    _volumeSaver->stop();
    _retries.cancel();
    if (_keepAwake) {
        _keepAwake = false;
        if (keepScreenAwakeLock())
            keepScreenAwakeLock()(false);
    }
}

// The change is made on a copy and then emitted whole, so listeners see several fields change in
// one step. After closing nothing is changed, which lets late callbacks call this freely.
void ZelvoPlayerCubit::_update(const std::function<void(ZelvoPlayerState &)> &change)
{
    if (isClosed())
        return;
    ZelvoPlayerState next = state();
    change(next);
    emitState(std::move(next));
}

// Returns before the engine has acted, and no result is looked at. The state follows only when the
// engine reports the property back through _onProperty.
void ZelvoPlayerCubit::_setProperty(const QString &name, const QString &value)
{
    if (_player)
        _player->setPropertyAsync(name, value);
}

void ZelvoPlayerCubit::_command(const QStringList &arguments)
{
    if (_player)
        _player->commandAsync(arguments);
}

// The entry for callers outside. _command itself tests only for an engine, so the test for a
// closed object is made here.
void ZelvoPlayerCubit::command(const QStringList &arguments)
{
    if (!isClosed())
        _command(arguments);
}

void ZelvoPlayerCubit::_showToast(const QString &text)
{
    if (!isClosed())
        ToastUtil::showToast(text);
}

// ---- start-up

QList<Mpv::Observed> ZelvoPlayerCubit::observedProperties()
{
    // The properties are observed as text, which _onProperty parses. A property added here needs a
    // case there, otherwise its changes fall into the default branch and are ignored.
    QList<Mpv::Observed> observed;
    for (const MpvProp property : {MpvProp::TimePos, MpvProp::DemuxerCacheTime, MpvProp::Duration, MpvProp::Speed,
                                   MpvProp::Volume, MpvProp::Pause, MpvProp::CacheSpeed, MpvProp::PausedForCache,
                                   MpvProp::Seeking, MpvProp::TrackList, MpvProp::CurrentVideoOutput})
        observed.append({mpvName(property), Mpv::Format::String});
    return observed;
}

void ZelvoPlayerCubit::init(MpvEngine *engine, std::optional<bool> videoOutputInWindow)
{
    // Set before anything else, because the _setProperty calls at the end of this method go
    // through it.
    _player = engine;
    if (!engine)
        return;
    // Direct: the engine emits on this thread, and a hook is answered only once its handlers
    // returned, so what they do (choosing tracks, the start report) happens before playback starts.
    connect(
        engine, &MpvEngine::propertyChangedString, this, [this](const QString &name, const QString &value) {
            if (const std::optional<MpvProp> property = mpvPropertyNamed(name); property && !isClosed())
                _onProperty(*property, value);
        },
        Qt::DirectConnection);
    connect(
        engine, &MpvEngine::hookReceived, this, [this](const QString &name) {
            if (!isClosed())
                _onHook(name);
        },
        Qt::DirectConnection);
    connect(
        engine, &MpvEngine::endFileReceived, this, [this](mpv_end_file_reason reason, int error) {
            if (!isClosed())
                _onEndFile(int(reason), error);
        },
        Qt::DirectConnection);

    const AppConfigCubit *settings = AppConfigCubit::instance();
    const AppConfig config = settings ? settings->state() : AppConfig();
    // The caller's answer wins; without one, each output but libmpv counts as drawing in a window.
    // _onEndFile needs this to recognise an output that could not start.
    _videoOutputInWindow = videoOutputInWindow.value_or(config.videoOut != VideoOut::libmpv);
    // The setting counts in MiB: 64 gives 67108864 bytes ahead and, halved below, 33554432 bytes
    // behind the position.
    const qint64 bufferBytes = config.bufferSize * 1048576;
    _setProperty(mpvName(MpvProp::Speed), cubitRealText(config.lastRate));
    _setProperty(mpvName(MpvProp::Volume), QString::number(config.lastVolume));
    _setProperty(mpvName(MpvProp::DemuxerMaxBytes), QString::number(bufferBytes));
    // An integer text: libmpv refuses a byte size written as a real number and keeps its default.
    _setProperty(mpvName(MpvProp::DemuxerMaxBackBytes), QString::number(bufferBytes / 2));
    _setProperty(mpvName(MpvProp::CacheSecs), QString::number(config.bufferDuration));
}

// Cuts only the connections from the engine to this object and leaves those of other receivers.
// Afterwards properties and commands do nothing, while reports can still be sent since they need
// only the state.
void ZelvoPlayerCubit::releasePlayer()
{
    if (_player)
        disconnect(_player, nullptr, this, nullptr);
    _player.clear();
}

// A number that cannot be read leaves the last known value in the state, so a property that is
// unavailable for a moment does not reset it to zero.
void ZelvoPlayerCubit::_onProperty(MpvProp property, const QString &v)
{
    switch (property) {
    case MpvProp::TimePos:
        _onTimePos(v);
        break;
    case MpvProp::DemuxerCacheTime:
        if (const auto t = readSeconds(v))
            _update([&](ZelvoPlayerState &s) { s.bufferPos = *t; });
        break;
    case MpvProp::Duration:
        if (const auto t = readSeconds(v))
            _update([&](ZelvoPlayerState &s) { s.duration = *t; });
        break;
    case MpvProp::Speed: {
        bool ok = false;
        const double speed = v.toDouble(&ok);
        // Rounded to hundredths, so that 1.2500001 shows as 1.25.
        if (ok && std::isfinite(speed))
            _update([&](ZelvoPlayerState &s) { s.speed = std::round(speed * 100.0) / 100.0; });
        break;
    }
    case MpvProp::Volume: {
        bool ok = false;
        const double volume = v.toDouble(&ok);
        if (ok && std::isfinite(volume))
            _update([&](ZelvoPlayerState &s) { s.volume = qint64(std::trunc(volume)); });
        break;
    }
    case MpvProp::Pause: {
        // Any text but "yes" counts as playing. The state is changed before the report, because
        // _buildBody takes isPaused from the state.
        const bool paused = v == QLatin1String("yes");
        _update([&](ZelvoPlayerState &s) { s.paused = paused; });
        _updatePlayStatusPaused(paused);
        break;
    }
    case MpvProp::CacheSpeed: {
        bool ok = false;
        const qint64 speed = v.toLongLong(&ok);
        if (ok)
            _update([&](ZelvoPlayerState &s) { s.bufferSpeed = speed; });
        break;
    }
    case MpvProp::PausedForCache:
    case MpvProp::Seeking:
        _onLoadingChanged(v);
        break;
    case MpvProp::TrackList:
        // The raw text is kept so that _onPreloaded can pair the tracks again.
        _trackList = v;
        if (_updateTracks(v))
            _tracksSinceLoad = true;
        // The list came after the on_preloaded hook: the work put off in _onHook is done now, and
        // the flag is cleared first so that it happens once per file.
        if (_tracksSinceLoad && _preloadPending) {
            _preloadPending = false;
            _onPreloaded();
        }
        break;
    case MpvProp::CurrentVideoOutput:
        // The video output, once one has started: it is made for the first file with a picture
        // and kept for the next ones.
        _videoOutput = v;
        break;
    default:
        break;
    }
}

void ZelvoPlayerCubit::_onHook(const QString &name)
{
    // A new file starts without tracks. A list left from the file before must not count as this
    // one's, so the flags are cleared before mpv opens it.
    if (name == QLatin1String("on_load")) {
        _loadFailed = false;
        _tracksSinceLoad = false;
        _preloadPending = false;
    } else if (name == QLatin1String("on_unload")) {
        // A track list arriving after this must not start a file that is already being unloaded.
        _preloadPending = false;
        // A failed load leaves the remembered choices as they were, so that the next attempt still
        // selects by them.
        if (!_loadFailed)
            _rememberTracks();
    } else if (name == QLatin1String("on_load_fail")) {
        _loadFailed = true;
    } else if (name == QLatin1String("on_preloaded")) {
        // The hook and the change of the track list can arrive in either order. Whichever comes
        // second runs _onPreloaded, so tracks are never chosen from an empty list.
        if (_tracksSinceLoad)
            _onPreloaded();
        else
            _preloadPending = true;
    }
}

// The file is open: its tracks are paired with the source being played, chosen, and the start
// is reported. The retry count is not cleared here: a stream that opens and then always breaks
// at the same place would be reloaded for ever. It clears once playback got past the retry.
void ZelvoPlayerCubit::_onPreloaded()
{
    if (!_trackList.isEmpty())
        _updateTracks(_trackList);
    // _rememberTracks works with this copy: by the time the file is unloaded, _play may already
    // have put the next file's source into the state.
    _loadedSource = state().mediaSource;
    _initSelectedTracks();
    _updatePlayStatusPlaying();
}

// ---- playing

QCoro::Task<void> ZelvoPlayerCubit::play(Item item, PlayOptions options)
{
    // The object can be deleted while the request below is awaited. The guard tells so afterwards
    // and must be tested before any member is touched.
    const ObjectGuard self(this);
    if (isClosed())
        co_return;
    // Each file starts with its own count of retries: the failures of the one before (an episode
    // that broke off) are not held against it.
    _retries.reset();
    _update([&](ZelvoPlayerState &s) {
        s.item = item;
        s.isLoading = true;
    });
    PlaybackInfo info;
    // Playback info passed by the caller spares the request, and the method then runs to its end
    // without suspending.
    if (options.playbackInfo) {
        info = *options.playbackInfo;
    } else {
        // The failure is only kept here and handled after the guard has been tested, because
        // exit() touches this object.
        std::exception_ptr failure;
        try {
            auto fetching = Repository::getPlaybackInfo(_server, item.id);
            info = co_await std::move(fetching);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || self->isClosed())
            co_return;
        if (failure) {
            ErrorExtension::toast(failure);
            exit();
            co_return;
        }
    }
    _update([&](ZelvoPlayerState &s) { s.playbackInfo = info; });
    const AppConfigCubit *settings = AppConfigCubit::instance();
    // The wanted id, index and name all go into the choice together with the preferred version
    // from the settings; switchEpisode supplies index and name to stay with the same version
    // across episodes.
    const std::optional<MediaSource> source =
        player_choice::_findBestSource(info.mediaSources, options.sourceId, options.sourceIndex, options.sourceName,
                                       settings ? settings->state().preferredVersion : QString());
    if (!source) {
        _showToast(QStringLiteral("source is empty"));
        exit();
        co_return;
    }
    _play(item.id, *source, options.position);
}

void ZelvoPlayerCubit::_play(const QString &itemId, const MediaSource &source, std::optional<Duration> position)
{
    if (isClosed())
        return;
    // Taken anew for each load, retries included. _buildBody sends it as the start time of
    // playback.
    _loadStartedUs = DateTime::nowUtc().microsecondsSinceEpoch();
    // Kept for _retryPlay, which repeats the load with the same item and source.
    _load = Load{itemId, source, position};
    // Belongs to this load only, unlike _videoOutput, which is not cleared here because mpv keeps
    // its output from file to file.
    _loadHasVideo = false;
    // Changed before loadfile is sent, so that the track lists of the new file are paired with its
    // own streams.
    _update([&](ZelvoPlayerState &s) { s.mediaSource = source; });
    const bool isTvChannel = state().item.type == QLatin1String("TvChannel");
    QString url;
    try {
        url = EmbyUrls::getPlayUrl(_server, itemId, source, isTvChannel, _data.serverRouting);
    } catch (const std::exception &) {
        // An address that cannot be built ends in the same refusal as one that must not be played.
        url.clear();
    }
    if (!isPlayableStreamUrl(url)) {
        _showToast(QStringLiteral("source is empty"));
        exit();
        return;
    }
    // Proxy and user agent have to be in place before loadfile, since mpv uses them when it opens
    // the stream. The proxy is written even when there is none, so that one set for an earlier
    // address does not stay.
    _setProperty(mpvName(MpvProp::HttpProxy), HttpUtil::getProxyUrl(std::nullopt, QUrl(url)).value_or(QString()));
    _setProperty(mpvName(MpvProp::UserAgent), HttpUtil::userAgent());
    // Cut to whole seconds: a position of 90500 ms starts at 90.
    const qint64 startSeconds = position ? std::chrono::duration_cast<std::chrono::seconds>(*position).count() : 0;
    // The "0" fills the insertion index, which stands before the options in loadfile and has no
    // meaning with "replace".
    _command({QStringLiteral("loadfile"), url, QStringLiteral("replace"), QStringLiteral("0"),
              QStringLiteral("start=%1").arg(startSeconds)});
    _setProperty(mpvName(MpvProp::Title), state().item.name);
    // mpv keeps its pause property from one file to the next, so a player paused before would open
    // this one paused.
    unPause();
}

void ZelvoPlayerCubit::_onTimePos(const QString &value)
{
    const std::optional<Duration> position = readSeconds(value);
    if (!position)
        return;
    // The state comes first, so that listeners have the position before retries and reports act on
    // it. Passing the position on to _retries is what lets the retry count clear once playback has
    // got beyond the break.
    _update([&](ZelvoPlayerState &s) { s.pos = *position; });
    _retries.reached(*position);
    _reports.positionChanged(*position, state().duration, state().speed);
}

void ZelvoPlayerCubit::_onLoadingChanged(const QString &value)
{
    const bool loading = value == QLatin1String("yes");
    _update([&](ZelvoPlayerState &s) { s.isLoading = loading; });
    // Waiting for data is reported to the server as a pause. When the wait ends, the user's own
    // choice is reported: a player that was paused meanwhile stays paused for the server.
    _updatePlayStatusPaused(loading ? true : state().paused);
}

// ---- tracks

bool ZelvoPlayerCubit::_updateTracks(const QString &text)
{
    // Text that cannot be read leaves the state alone and returns false. An empty list also
    // returns false but does reset both lists to their "none" entry, so true means that mpv listed
    // at least one track.
    const std::optional<QList<MpvTrack>> list = parseTrackList(text, kTrackListRules);
    if (!list)
        return false;
    QList<Track> audio;
    QList<Track> subtitles;
    for (const MpvTrack &entry : *list) {
        const Track track = trackFromMpv(entry);
        // Video tracks are not offered for choice; that one exists is noted for _onEndFile.
        if (track.type == QLatin1String("audio"))
            audio.append(track);
        else if (track.type == QLatin1String("sub"))
            subtitles.append(track);
        else if (track.type == QLatin1String("video"))
            _loadHasVideo = true;
    }
    const std::optional<MediaSource> &source = state().mediaSource;
    // Only subtitles ask for entries for streams that mpv has not loaded: _initSelectedTracks can
    // add those as external files, and nothing here does so for audio.
    audio = _applyTrackMediaStream(QStringLiteral("audio"), audio,
                                   source ? source->getAudioStreams() : QList<MediaStream>(), false);
    subtitles = _applyTrackMediaStream(QStringLiteral("sub"), subtitles,
                                       source ? source->getSubtitleStreams() : QList<MediaStream>(), true);
    // Paired tracks come first, in the server's order, then unpaired ones by mpv id. With track 1
    // on stream 3, track 2 on stream 2 and track 3 unpaired, the order becomes 2, 1, 3.
    const auto order = [](const Track &a, const Track &b) {
        if (a.mediaStream.has_value() != b.mediaStream.has_value())
            return a.mediaStream.has_value();
        if (a.mediaStream)
            return a.mediaStream->index.value_or(a.id) < b.mediaStream->index.value_or(b.id);
        return a.id < b.id;
    };
    const auto withNone = [&order](QList<Track> tracks, const QString &type) {
        // Stable, because entries not yet loaded all have id -1 and can compare as equal; they
        // keep the order of the server's streams.
        std::stable_sort(tracks.begin(), tracks.end(), order);
        Track none;
        none.id = -1;
        none.type = type;
        // Selected exactly when no other track is, so a list always has a selected entry for
        // reportIndex to find.
        none.selected = std::none_of(tracks.cbegin(), tracks.cend(), [](const Track &t) { return t.selected; });
        // Added after sorting: having no stream, it would otherwise end up behind the paired
        // tracks.
        tracks.prepend(none);
        return tracks;
    };
    audio = withNone(audio, QStringLiteral("audio"));
    subtitles = withNone(subtitles, QStringLiteral("sub"));
    // Both lists go out in one state, so no listener sees the new audio tracks beside the old
    // subtitles.
    _update([&](ZelvoPlayerState &s) {
        s.audioTracks = audio;
        s.subtitleTracks = subtitles;
    });
    return !list->isEmpty();
}

void ZelvoPlayerCubit::_initSelectedTracks()
{
    // The "none" entries are left out, so the search below either finds a track or gives nothing,
    // and nothing switches that type off.
    QList<Track> audio;
    for (const Track &t : state().audioTracks)
        if (player_choice::isRealTrack(t))
            audio.append(t);
    QList<Track> subtitles;
    for (const Track &t : state().subtitleTracks)
        if (player_choice::isRealTrack(t))
            subtitles.append(t);
    const AppConfigCubit *settings = AppConfigCubit::instance();
    const AppConfig config = settings ? settings->state() : AppConfig();

    Track none;
    none.id = -1;
    none.type = QStringLiteral("audio");
    // Index and language come from the caller for the first file and from _rememberTracks later;
    // the language in the settings goes in beside them.
    const std::optional<Track> audioChoice = player_choice::_findBestTrack(audio, _audioIndex, _audioLang, config.audioLanguage);
    setAudioTrack(audioChoice.value_or(none));
    none.type = QStringLiteral("sub");
    const std::optional<Track> subtitleChoice =
        player_choice::_findBestTrack(subtitles, _subtitleIndex, _subtitleLang, config.subtitleLanguage);
    setSubtitleTrack(subtitleChoice.value_or(none));

    for (const Track &entry : state().subtitleTracks) {
        // What remains are external subtitles the server offers and mpv has not loaded. Those
        // already loaded have an mpv id and are passed over, so they are not added twice.
        if (entry.id != -1 || !entry.external || !entry.mediaStream || !entry.mediaStream->deliveryUrl)
            continue;
        std::optional<QString> url;
        try {
            url = EmbyUrls::getMediaStreamUrl(_server, *entry.mediaStream, _data.serverRouting);
        } catch (const std::exception &) {
        }
        if (!url)
            continue;
        // Unloaded entries share the id -1, so the stream tells which one was chosen. It has to be
        // selected through sub-add, as setSubtitleTrack can do nothing for a track without an mpv
        // id.
        const bool chosen = subtitleChoice && subtitleChoice->id == -1 && subtitleChoice->mediaStream == entry.mediaStream;
        // Titled by the stream: libmpv would title it after its address, token included.
        const MediaStream &stream = *entry.mediaStream;
        _command({QStringLiteral("sub-add"), *url, chosen ? QStringLiteral("select") : QStringLiteral("auto"),
                  externalTrackTitle(stream.displayTitle.value_or(QString()), stream.title.value_or(QString()),
                                     stream.displayLanguage.value_or(QString()), stream.language.value_or(QString()))});
    }
}

// Sends "no" for the "none" entry and the number for a loaded track. A real track with id -1 is
// unknown to mpv, so nothing is sent for it.
void ZelvoPlayerCubit::setAudioTrack(const Track &track)
{
    if (isClosed())
        return;
    if (!player_choice::isRealTrack(track))
        _setProperty(mpvName(MpvProp::Aid), QStringLiteral("no"));
    else if (track.id != -1)
        _setProperty(mpvName(MpvProp::Aid), QString::number(track.id));
}

// Works as setAudioTrack does. For an external subtitle not yet loaded the property stays as it
// is; the "select" given to sub-add in _initSelectedTracks switches to it.
void ZelvoPlayerCubit::setSubtitleTrack(const Track &track)
{
    if (isClosed())
        return;
    if (!player_choice::isRealTrack(track))
        _setProperty(mpvName(MpvProp::Sid), QStringLiteral("no"));
    else if (track.id != -1)
        _setProperty(mpvName(MpvProp::Sid), QString::number(track.id));
}

void ZelvoPlayerCubit::_rememberTracks()
{
    // Without a real track of either type there was nothing to choose from, and the earlier
    // choices are kept for the next file.
    const auto hasReal = [](const QList<Track> &tracks) { return std::any_of(tracks.cbegin(), tracks.cend(), player_choice::isRealTrack); };
    if (!hasReal(state().audioTracks) && !hasReal(state().subtitleTracks))
        return;
    // The four values are replaced together, so that an old language is not combined with a new
    // index.
    _audioIndex.reset();
    _subtitleIndex.reset();
    _audioLang.reset();
    _subtitleLang.reset();
    const std::optional<MediaSource> &source = _loadedSource;
    const auto remember = [](const QList<Track> &tracks, const QList<MediaStream> &streams,
                             std::optional<qint64> &index, std::optional<QString> &lang) {
        // Only the first selected track counts. With English and German streams and German
        // selected, the index becomes 1 and the language that of the track; the next episode can
        // then match by either.
        for (const Track &track : tracks) {
            if (!track.selected)
                continue;
            if (!player_choice::isRealTrack(track)) {
                // The "none" entry was selected: -1 records that the type was switched off, which
                // differs from an unset index, where no choice is known.
                index = -1;
            } else {
                lang = track.lang;
                // A track without a stream is remembered by its language alone.
                if (track.mediaStream)
                    index = streamPosition(streams, *track.mediaStream);
            }
            return;
        }
    };
    remember(state().audioTracks, source ? source->getAudioStreams() : QList<MediaStream>(), _audioIndex, _audioLang);
    remember(state().subtitleTracks, source ? source->getSubtitleStreams() : QList<MediaStream>(), _subtitleIndex,
             _subtitleLang);
}

// ---- end of a file

void ZelvoPlayerCubit::_onEndFile(int reason, int error)
{
    const ZelvoPlayerState &s = state();
    // The position and the duration take part in the judgement, and the result is tested before
    // the end-of-file branch, so an ending judged a failure is retried and does not move on to the
    // next episode.
    const bool failed = RetryPolicy::isFailure(mpv_end_file_reason(reason), error, s.pos, s.duration);
    // A file with a picture ended in an error without any video output having started: the output
    // itself cannot start here (no GPU context for gpu or gpu-next, as in virtual machines and
    // remote desktops). Loading the stream again would fail the same way; the user is told which
    // setting chooses another output.
    if (reason == MPV_END_FILE_REASON_ERROR && _videoOutputInWindow && _loadHasVideo && _videoOutput.isEmpty()) {
        // A retry still waiting would load the stream again after the player was told to leave.
        _retries.cancel();
        if (!isClosed()) {
            const S &texts = S::current();
            const QString setting = texts.settings() + QStringLiteral(" \u203A ") + texts.player()
                + QStringLiteral(" \u203A ") + texts.vo();
            ToastUtil::showToast(texts.videoOutputFailed(setting), ToastSeverity::error);
        }
        exit();
        return;
    }
    if (failed) {
        // Where this load was told to begin, zero when it had no position. It is passed on beside
        // the position reached, so that the two can be compared.
        const Duration loadStart = _load ? _load->position.value_or(Duration::zero()) : Duration::zero();
        // False means that no further attempt will be made. Otherwise _retryPlay is called with
        // the position to go on from.
        if (!_retries.failed(s.pos, s.duration, loadStart, [this](Duration from) { _retryPlay(from); })) {
            _showToast(QStringLiteral("load fail"));
            exit();
        }
        return;
    }
    // Reasons without a branch have no effect here. The "stop" command ends a file with such a
    // reason, so switchEpisode can stop the old file without setting the exit flag.
    if (reason == MPV_END_FILE_REASON_EOF) {
        if (!skipNext())
            exit();
    } else if (reason == MPV_END_FILE_REASON_QUIT) {
        _setProperty(mpvName(MpvProp::VideoOutput), QStringLiteral("null"));
        exit();
    }
}

void ZelvoPlayerCubit::_retryPlay(Duration position)
{
    if (isClosed() || !_load)
        return;
    // A copy is needed: _play takes item id and source by reference and assigns _load while using
    // them, so references into _load itself would change under it.
    const Load load = *_load;
    _play(load.itemId, load.source, position);
}

// ---- operations

void ZelvoPlayerCubit::togglePaused()
{
    if (state().paused)
        unPause();
    else
        pause();
}

void ZelvoPlayerCubit::pause()
{
    if (!isClosed())
        _setProperty(mpvName(MpvProp::Pause), QStringLiteral("yes"));
}

void ZelvoPlayerCubit::unPause()
{
    if (!isClosed())
        _setProperty(mpvName(MpvProp::Pause), QStringLiteral("no"));
}

// Cut to whole seconds: 83900 ms seeks to 83. The position in the state changes only when mpv
// reports the new time.
void ZelvoPlayerCubit::seekTo(Duration position)
{
    if (!isClosed())
        _setProperty(mpvName(MpvProp::TimePos),
                     QString::number(std::chrono::duration_cast<std::chrono::seconds>(position).count()));
}

void ZelvoPlayerCubit::forward()
{
    const AppConfigCubit *settings = AppConfigCubit::instance();
    // In seconds, 10 when there are no settings: from 65 s the seek goes to 75 s.
    const qint64 step = settings ? settings->state().fastForwardDuration : 10;
    seekTo(state().pos + std::chrono::seconds(step));
}

void ZelvoPlayerCubit::rewind()
{
    const AppConfigCubit *settings = AppConfigCubit::instance();
    const qint64 step = settings ? settings->state().fastRewindDuration : 10;
    seekTo(state().pos - std::chrono::seconds(step));
}

// Changes the state only and sends nothing to the engine; the seek itself is made by seekTo.
// Without a value no seeking position is shown.
void ZelvoPlayerCubit::setSeekingPos(std::optional<Duration> position)
{
    _update([&](ZelvoPlayerState &s) { s.seekingPos = position; });
}

void ZelvoPlayerCubit::setVolume(qint64 volume)
{
    if (isClosed())
        return;
    // Values out of range are brought to the nearest limit, so 130 becomes 100. The engine gets
    // the volume at once and only its saving waits.
    const qint64 value = std::clamp<qint64>(volume, 0, 100);
    _setProperty(mpvName(MpvProp::Volume), QString::number(value));
    _pendingVolume = value;
    _volumeSaver->start(kVolumeSaveDelay);
}

void ZelvoPlayerCubit::setSpeed(double speed)
{
    if (isClosed())
        return;
    // Sent with two decimals, 1.5 as "1.50", while the settings store the value as it was given.
    // Unlike the volume, it is saved without delay.
    _setProperty(mpvName(MpvProp::Speed), QString::number(speed, 'f', 2));
    if (AppConfigCubit *settings = AppConfigCubit::instance()) {
        auto saving = settings->update({.lastRate = speed});
        Q_UNUSED(saving);
    }
}

void ZelvoPlayerCubit::stop()
{
    // The body is built before the positions become zero.
    _updatePlayStatusStopped();
    _command({QStringLiteral("stop")});
    // Keeps the old file's times from being shown, or used in a report, before the next file has
    // sent its own. Item, source and episodes stay.
    _update([](ZelvoPlayerState &s) {
        s.pos = Duration::zero();
        s.bufferPos = Duration::zero();
        s.duration = Duration::zero();
    });
}

// Only raises the flag in the state. It neither stops the engine nor closes this object, so
// whoever watches the flag has to end the session.
void ZelvoPlayerCubit::exit()
{
    _update([](ZelvoPlayerState &s) { s.exit = true; });
}

void ZelvoPlayerCubit::closeSession()
{
    if (isClosed())
        return;
    // stop() has to come first: after close() the state can no longer be changed, and the stop
    // report is meant to carry the position reached.
    stop();
    close();
}

// ---- episodes

QCoro::Task<void> ZelvoPlayerCubit::getEpisodes(Item item)
{
    const ObjectGuard self(this);
    // Only an item with a series has episodes to load.
    if (isClosed() || !item.seriesId)
        co_return;
    ItemList list;
    try {
        auto loading = Repository::getEpisodes(_server, CacheMode::networkOnlyAndUpdate, *item.seriesId);
        list = co_await std::move(loading);
    } catch (...) {
        // A failure is not shown. The list stays as it was; without one, skipNext finds nothing
        // and the end of the file leads to exit().
        co_return;
    }
    if (!self || self->isClosed())
        co_return;
    _update([&](ZelvoPlayerState &s) { s.episodes = list.items; });
}

// The neighbour `step` away from the episode being played in the series' list.
std::optional<qsizetype> ZelvoPlayerCubit::_episodeStep(int step) const
{
    const ZelvoPlayerState &s = state();
    if (!s.episodes)
        return std::nullopt;
    // Built in the order of the episode list, so the position the cursor returns can be used
    // directly as an index into that list.
    QList<EpisodeKey> keys;
    keys.reserve(s.episodes->size());
    for (const Item &episode : *s.episodes)
        keys.append({episode.id, episode.parentIndexNumber, episode.indexNumber});
    const EpisodeCursor cursor(keys, {s.item.id, s.item.parentIndexNumber, s.item.indexNumber});
    return step > 0 ? cursor.next() : cursor.previous();
}

// Returns a copy of the item, so it stays valid when a later state replaces the list. Empty when
// no list is loaded or the cursor finds no next episode.
std::optional<Item> ZelvoPlayerCubit::getNextEpisode() const
{
    const std::optional<qsizetype> next = _episodeStep(1);
    if (!next)
        return std::nullopt;
    return state().episodes->at(*next);
}

std::optional<Item> ZelvoPlayerCubit::getPreviousEpisode() const
{
    const std::optional<qsizetype> previous = _episodeStep(-1);
    if (!previous)
        return std::nullopt;
    return state().episodes->at(*previous);
}

// False tells the caller that nothing was started; _onEndFile then sets the exit flag.
bool ZelvoPlayerCubit::skipNext()
{
    const std::optional<Item> next = getNextEpisode();
    if (!next || isClosed())
        return false;
    switchEpisode(*next);
    return true;
}

bool ZelvoPlayerCubit::skipPrevious()
{
    const std::optional<Item> previous = getPreviousEpisode();
    if (!previous || isClosed())
        return false;
    switchEpisode(*previous);
    return true;
}

void ZelvoPlayerCubit::switchEpisode(const Item &episode)
{
    if (isClosed())
        return;
    // Index and name describe the source playing now and must be read before play() replaces the
    // playback info. If the third source is playing, the index is 2; it is -1 when the source is
    // not in the list and unset when no info is known.
    std::optional<qint64> sourceIndex;
    std::optional<QString> sourceName;
    if (state().playbackInfo) {
        sourceIndex = -1;
        const QList<MediaSource> &sources = state().playbackInfo->mediaSources;
        for (qsizetype i = 0; i < sources.size(); ++i)
            if (state().mediaSource && sources.at(i).id == state().mediaSource->id) {
                sourceIndex = qint64(i);
                break;
            }
    }
    if (state().mediaSource)
        sourceName = state().mediaSource->name;
    // Must run before play() changes the item: the stop report takes item, source and position
    // from the state and would otherwise name the new episode.
    stop();
    PlayOptions options;
    options.sourceIndex = sourceIndex;
    options.sourceName = sourceName;
    // The coroutine starts at once and goes on after the Task object is gone. No position is
    // given, so the new episode starts from the beginning.
    auto playing = play(episode, options);
    Q_UNUSED(playing);
}

// ---- reports

PlayStatus ZelvoPlayerCubit::playStatus() const
{
    switch (_reports.status()) {
    case ReportScheduler::Status::None:
        return PlayStatus::none;
    case ReportScheduler::Status::Playing:
        return PlayStatus::playing;
    case ReportScheduler::Status::Paused:
        return PlayStatus::paused;
    case ReportScheduler::Status::Unpaused:
        return PlayStatus::unpaused;
    case ReportScheduler::Status::TimeUpdate:
        return PlayStatus::timeUpdate;
    case ReportScheduler::Status::Stopped:
        return PlayStatus::stop;
    }
    // Reached only by a value outside the enumeration; the switch covers its named values without
    // a default.
    return PlayStatus::none;
}

PlaybackBody ZelvoPlayerCubit::_buildBody(std::optional<EventName> event, std::optional<Duration> position) const
{
    const ZelvoPlayerState &s = state();
    PlaybackBody body;
    body.eventName = event;
    body.isPaused = s.paused;
    body.playbackRate = s.speed;
    // A given position replaces the one in the state. 83 s are 83000 ms and become 830,000,000
    // ticks.
    body.positionTicks = position.value_or(s.pos).count() * kTicksPerMs;
    // Microseconds times ten give ticks of 100 ns, counted from the Unix epoch.
    body.playbackStartTimeTicks = _loadStartedUs * 10;
    body.subtitleStreamIndex = reportIndex(s.subtitleTracks);
    body.audioStreamIndex = reportIndex(s.audioTracks);
    body.playSessionId = s.playbackInfo ? s.playbackInfo->playSessionId : QString();
    body.mediaSourceId = s.mediaSource ? s.mediaSource->id : QString();
    body.itemId = s.item.id;
    return body;
}

void ZelvoPlayerCubit::_updatePlayStatusPlaying()
{
    // The first start report carries the position the caller asked for, since mpv may not have
    // reported a time yet. Later ones, after a retry or an episode change, use the state. The
    // status has to be read before record() changes it.
    std::optional<Duration> position;
    if (_reports.status() == ReportScheduler::Status::None && _data.startPosition)
        position = std::chrono::duration_cast<Duration>(*_data.startPosition);
    PlaybackBody body = _buildBody(std::nullopt, position);
    _reports.record(ReportScheduler::Report::Start);
    _send(std::move(body), std::nullopt, true);
}

void ZelvoPlayerCubit::_updatePlayStatusPaused(bool paused)
{
    const ReportScheduler::Report report = paused ? ReportScheduler::Report::Pause : ReportScheduler::Report::Unpause;
    // Asking and recording are separate steps here, so that a body dropped as a repetition below
    // is not recorded as sent.
    if (!_reports.due(report, state().duration))
        return;
    PlaybackBody body = _buildBody(paused ? EventName::pause : EventName::unpause);
    // Buffering and the user's pause both lead here, so the same source, session, pause state and
    // position can come up twice in a row; the second body is dropped.
    if (_lastBody && _lastBody->mediaSourceId == body.mediaSourceId && _lastBody->playSessionId == body.playSessionId
        && _lastBody->isPaused == body.isPaused && _lastBody->positionTicks == body.positionTicks)
        return;
    _reports.record(report);
    _send(std::move(body), QStringLiteral("Progress"));
}

void ZelvoPlayerCubit::_updatePlayStatusProgress()
{
    if (!_reports.claim(ReportScheduler::Report::Progress, state().duration))
        return;
    _send(_buildBody(EventName::timeUpdate), QStringLiteral("Progress"));
}

void ZelvoPlayerCubit::_updatePlayStatusStopped()
{
    // The body is built before the claim, while the state still holds the position reached. If the
    // claim is refused, as for a stop already reported, the body is thrown away.
    PlaybackBody body = _buildBody(std::nullopt);
    if (!_reports.claim(ReportScheduler::Report::Stop))
        return;
    _lastBody = body;
    // Followed until it is answered: the page the user goes back to asks the server for the item's
    // resume point only then, and the end of the program waits for it.
    StopReports::instance().add(_report(_server, std::move(body), QStringLiteral("Stopped"), false));
}

void ZelvoPlayerCubit::_send(PlaybackBody body, std::optional<QString> path, bool updateLastWatched)
{
    // Copied before body is moved away; _updatePlayStatusPaused compares the next report with it.
    _lastBody = body;
    auto reporting = _report(_server, std::move(body), std::move(path), updateLastWatched);
    Q_UNUSED(reporting);
}

// The arguments are taken by value because the coroutine goes on after its caller has returned,
// and they live in its frame until it ends.
QCoro::Task<void> ZelvoPlayerCubit::_report(EmbyServer server, PlaybackBody body, std::optional<QString> path,
                                            bool updateLastWatched)
{
    // Reports are never retried nor shown; the session goes on without them. Nothing here
    // touches the holder: the stop report is sent as it closes.
    try {
        auto sending = Repository::updatePlayStatus(server, std::move(body), std::move(path));
        co_await std::move(sending);
    } catch (...) {
        // A report that failed also leaves the date of last watching as it was.
        co_return;
    }
    if (!updateLastWatched)
        co_return;
    try {
        // The record is read again because the copy held by the player dates from its creation;
        // saving that one would undo changes made since. A server deleted meanwhile is not put
        // back.
        const std::optional<EmbyServer> stored = embyServerByIdMaybe(server.id());
        if (!stored)
            co_return;
        const EmbyServer updated = stored->copyWith({.lastWatchedDate = DateTime::now()});
        auto saving = Repository::saveServer(updated);
        co_await std::move(saving);
        // Only after the saving has finished, so that the reloaded list contains the new date.
        auto reloading = EmbyServerCubit::instance().getServerList();
        co_await std::move(reloading);
    } catch (...) {
    }
}

// Returns a copy of the tracks with the server's streams attached. Embedded tracks are paired
// first and external ones afterwards; with addMissing, external streams that mpv has not loaded
// are appended as entries of their own.
QList<Track> ZelvoPlayerCubit::_applyTrackMediaStream(const QString &type, const QList<Track> &tracks,
                                                      const QList<MediaStream> &streams, bool addMissing) const
{
    QList<Track> result = tracks;

    // Embedded: paired by order, and only when both sides count the same; otherwise a track
    // could be named after another stream.
    QList<qsizetype> embeddedTracks;
    for (qsizetype i = 0; i < result.size(); ++i)
        if (!result.at(i).external)
            embeddedTracks.append(i);
    QList<MediaStream> embeddedStreams;
    // A stream that does not say whether it is external is counted on neither side.
    for (const MediaStream &stream : streams)
        if (stream.isExternal && !*stream.isExternal)
            embeddedStreams.append(stream);
    // Two tracks and two streams are paired first with first and second with second; with two
    // tracks and three streams, none of the embedded tracks gets a stream.
    if (embeddedTracks.size() == embeddedStreams.size()) {
        for (qsizetype n = 0; n < embeddedTracks.size(); ++n)
            result[embeddedTracks.at(n)] = result.at(embeddedTracks.at(n)).copyWith(embeddedStreams.at(n));
    }

    // External: paired by the address mpv loaded the track from.
    const qsizetype given = result.size();
    for (const MediaStream &stream : streams) {
        if (!stream.isExternal || !*stream.isExternal)
            continue;
        std::optional<QString> url;
        try {
            url = EmbyUrls::getMediaStreamUrl(_server, stream, _data.serverRouting);
        } catch (const std::exception &) {
            // The server left the list while playing: no address to pair by.
        }
        if (!url)
            continue;
        bool found = false;
        // Only the tracks that came from mpv are searched, not the entries this loop appends.
        for (qsizetype i = 0; i < given; ++i) {
            Track &track = result[i];
            // The address must be built as in _initSelectedTracks, where it goes to sub-add.
            // Otherwise a loaded subtitle would not be recognised and would be listed a second
            // time as missing.
            if (track.external && track.externalFilename == *url) {
                track = track.copyWith(stream);
                found = true;
                break;
            }
        }
        if (!found && addMissing) {
            Track entry;
            // Without an mpv id it cannot be selected by number; external and mediaStream set it
            // apart from the "none" entry, which also has -1.
            entry.id = -1;
            entry.type = type;
            entry.external = true;
            entry.mediaStream = stream;
            result.append(entry);
        }
    }
    return result;
}
