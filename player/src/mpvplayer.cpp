#include "mpvplayer.h"

#include "danmumanager.h"
#include "languagemanager.h"
#include "mpv.h"
#include "playbackselection.h"
#include "repository.h"
#include "sessionclock.h"
#include "skipintrooutromanager.h"
#include "startupdatahelper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <exception>

namespace {

// The session of the process, for the danmaku, skip and renderer code; null while there is none.
QPointer<MpvPlayer> g_player;

constexpr int kProgressIntervalMs = 11000;
constexpr int kConfigDebounceMs = 300;
constexpr int kLoadingReportDelayMs = 1000;
constexpr int kRetryDelayMs = 1000;
constexpr int kCleanupTimeoutMs = 10000;
// How long a session whose libmpv draws into its window waits at its end for libmpv to let go of
// the window.
constexpr int kWindowShutdownWaitMs = 3000;
// Failed ends of one stream after which the session gives up.
constexpr int kMaxRetries = 5;
// How far playback must get past the place a failed load was restarted from before the stream
// counts as healthy again and a later failure starts a new series of retries.
constexpr int kRetryResetSeconds = 10;

void setupRepository(Repository *repository, const PlayerConfig &config, const QtPlaybackData &data)
{
    repository->setup(ServerAccess::fromPlaybackData(data), data.deviceProfile, config.ignoreSSLCertificates);
}

bool hasStream(const Track &t)
{
    return t.id != -1 || t.mediaStream.has_value() || t.externalFilename.has_value();
}

} // namespace

MpvPlayer::MpvPlayer(QWindow *parent) : QQuickWindow(parent), clock(SessionClock::system())
{
    construct(StartupDataHelper::playerConfig(), StartupDataHelper::playbackData());
}

MpvPlayer::MpvPlayer(std::optional<PlayerConfig> config, std::optional<QtPlaybackData> data, QWindow *parent,
                     SessionClock *clock)
    : QQuickWindow(parent), clock(clock ? clock : SessionClock::system())
{
    construct(std::move(config), std::move(data));
}

MpvPlayer::~MpvPlayer()
{
    *playToken = false;
    // libmpv goes first, so that none of its signals reaches a half-destroyed session. It shuts
    // down in the background; when it draws into this window itself, the window must outlive its
    // video output, so the session waits for that, but never longer than a few seconds.
    const bool drawsIntoThisWindow = mpv && mpv->handle() && !isLibmpvMode();
    delete mpv;
    mpv = nullptr;
    if (drawsIntoThisWindow)
        Mpv::waitForShutdowns(kWindowShutdownWaitMs);
}

void MpvPlayer::prefetchStartupPlaybackInfo(const PlayerConfig &config, const QtPlaybackData &data, QObject *parent)
{
    Repository *repo = Repository::instance();
    setupRepository(repo, config, data);
    PlaybackInfoPrefetch::start(repo, data, parent);
}

MpvPlayer *MpvPlayer::current()
{
    return g_player.data();
}

void MpvPlayer::construct(std::optional<PlayerConfig> config, std::optional<QtPlaybackData> data)
{
    repository = Repository::instance();
    // The danmaku and skip managers are process-wide objects that outlive every session and read
    // it back through current().
    danmuManager = DanmuManager::instance(QCoreApplication::instance());
    skipIntroOutroManager = SkipIntroOutroManager::instance(QCoreApplication::instance());
    progressTimer = clock->createTimer(this, false);
    configTimer = clock->createTimer(this, true);
    loadingTimer = clock->createTimer(this, true);
    g_player = this;

    if (!initConfig(std::move(config), std::move(data))) {
        setErrorMessage(QStringLiteral("Init config failed!"));
        return;
    }
    if (!initMpv()) {
        setErrorMessage(QStringLiteral("Init mpv failed!"));
        return;
    }

    connect(progressTimer, &SessionTimer::timeout, this, &MpvPlayer::onUpdatePlaystatusProgress);
    connect(loadingTimer, &SessionTimer::timeout, this, &MpvPlayer::onUpdatePlaystatusLoadingTimeout);
    connect(configTimer, &SessionTimer::timeout, this, &MpvPlayer::onUpdatePlayerConfig);
    // The key filter's six signals are connected to the key slots of the same names here.
    connectKeyFilter();

    // "position" is in microseconds; the load wants whole seconds.
    const int start = playbackData.position ? int(*playbackData.position / 1000000) : 0;
    play(playbackData.item, playbackData.playbackInfo, start, playbackData.sourceId, std::nullopt, std::nullopt, false);
    loadEpisodes(playbackData.item);
}

// ---- start-up ---------------------------------------------------------------------------------

bool MpvPlayer::initConfig(std::optional<PlayerConfig> config, std::optional<QtPlaybackData> data)
{
    if (!config || !data) {
        qDebug() << "StartupDataHelper: config is missing!";
        return false;
    }
    try {
        playerConfig = *config;
        playbackData = *data;
        // The interface language and the danmaku settings are handed to their managers here once
        // those exist in the process.
        if (danmuManager)
            danmuManager->setDanmuConfig(playerConfig.danmuConfig);
        LanguageManager::applySetting(playerConfig.language);
        item = playbackData.item;
        emit itemChanged();
        requestedAudioIndex = playbackData.audioStreamIndex;
        requestedSubtitleIndex = playbackData.subtitleStreamIndex;
        requestedSecondarySubtitleIndex = playbackData.secondarySubtitleStreamIndex;
        setupRepository(repository, playerConfig, playbackData);
        return true;
    } catch (const std::exception &e) {
        qDebug() << e.what();
        return false;
    }
}

bool MpvPlayer::initMpv()
{
    try {
        mpv = new Mpv(this);
        const Mpv::Options options = playback::buildMpvOptions(playerConfig, playbackData, QDateTime::currentDateTime());
        if (options.contains(QStringLiteral("log-file")))
            QDir().mkpath(playbackData.logDir);
        QList<Mpv::Observed> observed;
        for (const PropertyRow &row : propertyTable()) {
            if (row.observed)
                observed.append({QString::fromLatin1(row.name), row.format});
        }
        mpv->setObservedProperties(observed);
        if (isLibmpvMode())
            mpv->create(options);
        else
            mpv->create(int64_t(winId()), options);

        connect(mpv, &Mpv::propertyChangedGeneric, this, [this](const QString &name) { onMpvProperty(name, {}); });
        connect(mpv, &Mpv::propertyChangedString, this,
                [this](const QString &name, const QString &value) { onMpvProperty(name, value); });
        connect(mpv, &Mpv::propertyChangedInt, this,
                [this](const QString &name, int64_t value) { onMpvProperty(name, qint64(value)); });
        connect(mpv, &Mpv::propertyChangedDouble, this,
                [this](const QString &name, double value) { onMpvProperty(name, value); });
        connect(mpv, &Mpv::propertyChangedBool, this,
                [this](const QString &name, bool value) { onMpvProperty(name, value); });
        connect(mpv, &Mpv::endFileReceived, this, &MpvPlayer::onEndFile);
        connect(mpv, &Mpv::fileLoadedReceived, this, &MpvPlayer::onFileLoaded);
        connect(mpv, &Mpv::hookReceived, this, &MpvPlayer::onHook);
        connect(mpv, &Mpv::playbackRestarted, this, [this] {
            if (videoStarted)
                return;
            videoStarted = true;
            emit videoStartedChanged();
        });

        if (playerConfig.enableRememberVideoAspect)
            setVideoAspect(playerConfig.rememberVideoAspect);
        return true;
    } catch (const std::exception &e) {
        qDebug() << e.what();
        return false;
    }
}

void MpvPlayer::startLoading()
{
    if (loading)
        return;
    loading = true;
    emit loadingChanged();
    loadingTimer->stop();
    progressTimer->start(kProgressIntervalMs);
}

QCoro::Task<> MpvPlayer::play(Item playItem, std::optional<PlaybackInfo> playbackInfo, std::optional<int> startPosition,
                              std::optional<QString> mediaSourceId, std::optional<int> sourceIndex,
                              std::optional<QString> sourceName, bool)
{
    *playToken = false;
    playToken = std::make_shared<bool>(true);
    const std::shared_ptr<bool> token = playToken;
    QPointer<MpvPlayer> self(this);

    item = playItem;
    emit itemChanged();
    startLoading();
    loadItemDetails();
    loadMediaSegments();
    // The skip ranges are resolved now without the segments, and again when the segments or the
    // series ids arrive.
    if (skipIntroOutroManager)
        skipIntroOutroManager->reload();

    if (playbackInfo) {
        onPlaybackInfo(token, playbackInfo, mediaSourceId, sourceIndex, sourceName, startPosition);
        co_return;
    }
    Result<PlaybackInfo> result;
    // The start-up item's information was asked for while the interface loaded.
    if (QPointer<PlaybackInfoPrefetch> prefetch = PlaybackInfoPrefetch::take(playItem.Id)) {
        prefetch->setParent(this);
        if (!prefetch->isFinished()) {
            PlaybackInfoPrefetch *waited = prefetch.data();
            co_await qCoro(waited, &PlaybackInfoPrefetch::finished);
        }
        if (!self || !prefetch || !*token)
            co_return;
        result = prefetch->result();
        prefetch->deleteLater();
    } else {
        Repository *repo = repository;
        auto request = repo->getPlaybackInfo(playItem.Id, true);
        result = co_await request;
    }
    if (!self || !*token)
        co_return;
    if (result.isSuccess())
        onPlaybackInfo(token, result.data, mediaSourceId, sourceIndex, sourceName, startPosition);
    else
        setErrorMessage(result.error);
}

void MpvPlayer::onPlaybackInfo(const std::shared_ptr<bool> &token, std::optional<PlaybackInfo> info,
                               std::optional<QString> mediaSourceId, std::optional<int> sourceIndex,
                               std::optional<QString> sourceName, std::optional<int> startPosition)
{
    if (!token || !*token)
        return;
    if (!info) {
        setErrorMessage(QStringLiteral("playbackInfo is nullptr"));
        return;
    }
    currentPlaybackInfo = info;
    const auto source =
        playback::selectMediaSource(*info, mediaSourceId, sourceIndex, sourceName, playerConfig.preferredVersion);
    if (source)
        playSource(*source, startPosition);
    else
        setErrorMessage(QStringLiteral("source is empty"));
}

QString MpvPlayer::buildStreamUrl(const Item &forItem, const MediaSource &source) const
{
    playback::StreamContext context;
    context.server = repository->server();
    context.strmDirectLinkPlay = playbackData.strmDirectLinkPlay;
    context.tvChannelDirectLinkPlay = playerConfig.tvChannelDirectLinkPlay;
    return playback::buildStreamUrl(forItem, source, context);
}

void MpvPlayer::playSource(const MediaSource &source, std::optional<int> startPosition)
{
    startLoading();
    currentSource = source;
    const QString url = buildStreamUrl(item, source);
    if (!playback::isPlayableStreamUrl(url)) {
        // A channel's "Path" can be anything the server was told; only web addresses go to libmpv.
        qWarning().noquote() << "Refused stream address:" << playback::maskedUrl(url);
        progressTimer->stop();
        setLoading(false);
        setErrorMessage(QStringLiteral("Unsupported stream address"));
        return;
    }
    // A new stream starts with a clean retry record.
    retryCount = 0;
    retryPosition.reset();
    // With an automatically skipped intro that starts at 0 s, playback from the start begins at
    // the intro's end.
    if (skipIntroOutroManager && (!startPosition || *startPosition == 0)) {
        const auto intro = skipIntroOutroManager->getIntroRange();
        if (intro && intro->start == 0 && intro->mode == SkipIntroOutroModeEnum::AutoSkip)
            startPosition = intro->end;
    }
    loadUrl(url, startPosition);
    if (danmuManager)
        danmuManager->initDanmu(url, item, source);
}

void MpvPlayer::loadUrl(const QString &url, std::optional<int> startPosition)
{
    qDebug().noquote() << "playUrl:" << playback::maskedUrl(url);
    currentUrl = url;
    currentStart = startPosition;
    playbackActive = true;
    sleepBlocker.setActive(!paused);
    if (!mpv)
        return;
    setMpvProperty(MpvProp::UserAgent, playbackData.userAgent);
    setMpvProperty(MpvProp::HttpProxy, playback::systemProxyUrl(url).value_or(QString()));
    mpv->commandAsync({QStringLiteral("loadfile"), url, QStringLiteral("replace"), QStringLiteral("0"),
                       QStringLiteral("start=%1").arg(startPosition.value_or(0))});
    setMpvProperty(MpvProp::Title, item.Name);
    unpause();
}

QCoro::Task<> MpvPlayer::loadItemDetails()
{
    if (seriesImdbId || seriesTmdbId || seriesTvdbId || !item.SeriesId)
        co_return;
    QPointer<MpvPlayer> self(this);
    Repository *repo = repository;
    const auto result = co_await repo->getItemInfo(playbackData.embyUserId, *item.SeriesId);
    if (!self)
        co_return;
    if (result.isSuccess()) {
        seriesImdbId = result.data->getImdbId();
        seriesTmdbId = playback::numericProviderId(*result.data, QStringLiteral("tmdb"));
        seriesTvdbId = playback::numericProviderId(*result.data, QStringLiteral("tvdb"));
        if (skipIntroOutroManager)
            skipIntroOutroManager->reload();
    } else {
        qDebug().noquote() << result.error;
    }
}

QCoro::Task<> MpvPlayer::loadEpisodes(Item forItem)
{
    if (!forItem.SeriesId)
        co_return;
    QPointer<MpvPlayer> self(this);
    Repository *repo = repository;
    const auto result = co_await repo->getEpisodes(*forItem.SeriesId);
    if (!self || !result.isSuccess())
        co_return;
    episodes = *result.data;
    emit episodesChanged();
}

QCoro::Task<> MpvPlayer::loadMediaSegments()
{
    if (!repository->isJellyfin())
        co_return;
    QPointer<MpvPlayer> self(this);
    const QString itemId = item.Id;
    Repository *repo = repository;
    const auto result = co_await repo->getMediaSegments(itemId);
    if (!self)
        co_return;
    if (!result.isSuccess()) {
        qDebug().noquote() << result.error;
        co_return;
    }
    // Segments of an episode the user has already left would skip at the wrong times.
    if (item.Id != itemId)
        co_return;
    mediaSegments = *result.data;
    if (skipIntroOutroManager)
        skipIntroOutroManager->reload();
}

// ---- libmpv events ----------------------------------------------------------------------------

// Handlers of the properties with rules of their own; the plain mirrors and the dispatch are in
// mpvplayer_properties.cpp.

void MpvPlayer::onTrackList(const QVariant &)
{
    updateTracks();
}

void MpvPlayer::onSubFont(const QVariant &value)
{
    // The family the system actually draws for the name, which may be a substitute.
    QFont font(value.toString());
    subFont = QFontInfo(font).family();
    emit subFontChanged();
}

void MpvPlayer::onTimePosFull(const QVariant &value)
{
    // Danmaku follow the position in milliseconds.
    if (danmuManager)
        danmuManager->setCurrentTime(int(value.toDouble() * 1000));
}

void MpvPlayer::onSpeed(const QVariant &value)
{
    speed = QString::number(value.toDouble(), 'f', 2).toDouble();
    emit speedChanged();
}

// After a stop libmpv may still hand over the old file's position and length until its "stop" has
// run; they must not undo the reset of the stopped session.
void MpvPlayer::onTimePos(const QVariant &value)
{
    if (!playbackActive)
        return;
    position = int(value.toLongLong());
    emit positionChanged();
    if (skipIntroOutroManager)
        skipIntroOutroManager->updatePosition(position, duration, [this] { return nextEpisode().has_value(); });
    sendTraktHistory();
    if (retryCount > 0 && retryPosition && position >= *retryPosition + kRetryResetSeconds) {
        retryCount = 0;
        retryPosition.reset();
    }
}

void MpvPlayer::onDuration(const QVariant &value)
{
    if (!playbackActive)
        return;
    duration = int(value.toLongLong());
    emit durationChanged();
}

void MpvPlayer::onVolume(const QVariant &value)
{
    volume = int(value.toLongLong());
    volumeReported = true;
    emit volumeChanged();
}

void MpvPlayer::onPause(const QVariant &value)
{
    const bool v = value.toBool();
    if (v == paused)
        return;
    paused = v;
    sleepBlocker.setActive(playbackActive && !paused);
    emit pausedChanged();
    updatePlayStatusPaused();
    if (danmuManager) {
        if (paused)
            emit danmuManager->pause();
        else
            emit danmuManager->resume();
    }
    progressTimer->start(kProgressIntervalMs);
}

// "paused-for-cache" and "seeking": the session is loading while either says so.
void MpvPlayer::onBuffering(const QVariant &value)
{
    const bool v = value.toBool();
    if (v == loading)
        return;
    setLoading(v);
    if (loading)
        loadingTimer->stop();
    else
        loadingTimer->start(kLoadingReportDelayMs);
    progressTimer->start(kProgressIntervalMs);
}

void MpvPlayer::setLoading(bool value)
{
    if (loading == value)
        return;
    loading = value;
    emit loadingChanged();
}

void MpvPlayer::onFileLoaded()
{
    // The retry count is not cleared here: a stream that opens and then breaks at the same place
    // would otherwise reload for ever. It is cleared once playback gets clearly past the restart.
    updatePlayStatusPlaying();
    progressTimer->start(kProgressIntervalMs);
}

void MpvPlayer::onEndFile(mpv_end_file_reason reason, int error)
{
    const bool failed = (reason == MPV_END_FILE_REASON_EOF && duration > 0 && 0.9 * duration > double(position))
                        || reason == MPV_END_FILE_REASON_ERROR
                        || (reason == MPV_END_FILE_REASON_REDIRECT && error != 0);
    if (failed) {
        qDebug().noquote() << QStringLiteral("发生错误，end-file: %1, %2").arg(int(reason)).arg(error);
        const int previous = retryCount;
        ++retryCount;
        if (previous >= kMaxRetries) {
            setErrorMessage(QStringLiteral("Load Fail"));
            return;
        }
        qDebug().noquote() << QStringLiteral("重试播放");
        const std::optional<int> at = position == duration ? std::nullopt : std::optional<int>(position);
        const int start = at ? *at : currentStart.value_or(0);
        retryPosition = start;
        // The reload belongs to this stream only: a switch or a stop in the meantime cancels it.
        const std::shared_ptr<bool> token = playToken;
        const std::optional<QString> failedUrl = currentUrl;
        clock->singleShot(kRetryDelayMs, this, [this, token, failedUrl, start] {
            if (!*token || !playbackActive || !currentUrl || currentUrl != failedUrl)
                return;
            loadUrl(*currentUrl, start);
        });
        return;
    }
    if (reason == MPV_END_FILE_REASON_EOF) {
        qDebug().noquote() << QStringLiteral("播放完成");
        if (const auto next = nextEpisode()) {
            switchEpisode(*next);
        } else {
            finishSession();
        }
    }
}

void MpvPlayer::onHook(const QString &name)
{
    qDebug() << "hook" << name;
    if (name == QLatin1String("on_load"))
        loadFailed = false;
    else if (name == QLatin1String("on_load_fail"))
        loadFailed = true;
    else if (name == QLatin1String("on_unload")) {
        if (!loadFailed)
            rememberTrackChoice();
    } else if (name == QLatin1String("on_preloaded"))
        selectTracks();
}

// ---- tracks -----------------------------------------------------------------------------------

void MpvPlayer::updateTracks()
{
    if (!mpv)
        return;
    const QList<Track> all = playback::parseTrackList(mpv->getPropertyString(mpvName(MpvProp::TrackList)));
    QList<Track> audio;
    QList<Track> subs;
    for (const Track &t : all) {
        if (t.type == QStringLiteral("audio"))
            audio << t;
        else if (t.type == QStringLiteral("sub"))
            subs << t;
    }
    if (currentSource) {
        const QString server = playbackData.embyServerUrl;
        playback::attachMediaStreams(QStringLiteral("audio"), audio,
                                     playback::streamsOfType(*currentSource, QStringLiteral("Audio")), false, server);
        playback::attachMediaStreams(QStringLiteral("sub"), subs,
                                     playback::streamsOfType(*currentSource, QStringLiteral("Subtitle")), true, server);
    }
    Track offAudio = playback::offAudioTrack();
    offAudio.selected = std::none_of(audio.cbegin(), audio.cend(), [](const Track &t) { return t.selected; });
    Track offSub = playback::offSubtitleTrack();
    offSub.selected = std::none_of(subs.cbegin(), subs.cend(), [](const Track &t) { return t.selected; });
    offSub.secondarySelected = std::none_of(subs.cbegin(), subs.cend(), [](const Track &t) { return t.secondarySelected; });
    audio.prepend(offAudio);
    subs.prepend(offSub);
    audioTracks = audio;
    subtitleTracks = subs;
    emit tracksChanged();
}

void MpvPlayer::selectTracks()
{
    const QList<Track> audio = playback::realTracks(audioTracks);
    const QList<Track> subs = playback::realTracks(subtitleTracks);
    const QList<MediaStream> audioStreams =
        currentSource ? playback::streamsOfType(*currentSource, QStringLiteral("Audio")) : QList<MediaStream>();
    const QList<MediaStream> subStreams =
        currentSource ? playback::streamsOfType(*currentSource, QStringLiteral("Subtitle")) : QList<MediaStream>();

    const Track audioChoice =
        playback::findBestTrack(audio, {requestedAudioIndex, requestedAudioLanguage, playerConfig.audioLanguage}, audioStreams)
            .value_or(playback::offAudioTrack());
    const Track subChoice =
        playback::findBestTrack(subs, {requestedSubtitleIndex, requestedSubtitleLanguage, playerConfig.subtitleLanguage},
                                subStreams)
            .value_or(playback::offSubtitleTrack());
    Track secondaryChoice = playback::findBestTrack(subs,
                                                    {requestedSecondarySubtitleIndex, requestedSecondarySubtitleLanguage,
                                                     playerConfig.secondarySubtitleLanguage},
                                                    subStreams)
                                .value_or(playback::offSubtitleTrack());
    if (hasStream(secondaryChoice) && secondaryChoice == subChoice)
        secondaryChoice = playback::offSubtitleTrack();

    if (!mpv)
        return;
    const auto apply = [this](MpvProp property, const Track &choice) {
        if (!hasStream(choice))
            setMpvProperty(property, QStringLiteral("no"));
        else if (choice.id < 0)
            // An external stream libmpv has not loaded yet: libmpv chooses until "sub-add" selects it.
            setMpvProperty(property, QStringLiteral("auto"));
        else
            setMpvProperty(property, choice.id);
    };
    apply(MpvProp::Aid, audioChoice);
    apply(MpvProp::Sid, subChoice);
    apply(MpvProp::SecondarySid, secondaryChoice);

    for (const Track &t : subs) {
        if (t.id != -1 || !t.external || !t.mediaStream)
            continue;
        mpv->commandAsync({QStringLiteral("sub-add"), playback::externalStreamUrl(playbackData.embyServerUrl, *t.mediaStream),
                           t == subChoice ? QStringLiteral("select") : QStringLiteral("auto"),
                           playback::placeholderTitle(*t.mediaStream)});
    }
}

void MpvPlayer::rememberTrackChoice()
{
    if (audioTracks.size() <= 1 && subtitleTracks.size() <= 1)
        return;
    requestedAudioIndex.reset();
    requestedSubtitleIndex.reset();
    requestedSecondarySubtitleIndex.reset();
    requestedAudioLanguage.reset();
    requestedSubtitleLanguage.reset();
    requestedSecondarySubtitleLanguage.reset();

    const auto remember = [this](const std::optional<Track> &track, const QString &streamType,
                                 std::optional<int> &index, std::optional<QString> &language) {
        if (!track)
            return;
        if (track->isOff()) {
            index = -1;
            return;
        }
        language = track->lang;
        if (track->mediaStream && currentSource) {
            const QList<MediaStream> streams = playback::streamsOfType(*currentSource, streamType);
            const int at = int(streams.indexOf(*track->mediaStream));
            if (at >= 0)
                index = at;
        }
    };
    const auto firstWhere = [](const QList<Track> &list, auto predicate) -> std::optional<Track> {
        for (const Track &t : list) {
            if (predicate(t))
                return t;
        }
        return std::nullopt;
    };
    remember(firstWhere(audioTracks, [](const Track &t) { return t.selected; }), QStringLiteral("Audio"),
             requestedAudioIndex, requestedAudioLanguage);
    remember(firstWhere(subtitleTracks, [](const Track &t) { return t.selected; }), QStringLiteral("Subtitle"),
             requestedSubtitleIndex, requestedSubtitleLanguage);
    remember(firstWhere(subtitleTracks, [](const Track &t) { return t.secondarySelected; }), QStringLiteral("Subtitle"),
             requestedSecondarySubtitleIndex, requestedSecondarySubtitleLanguage);
}

// ---- episodes ---------------------------------------------------------------------------------

std::optional<Item> MpvPlayer::nextEpisode() const
{
    return playback::nextEpisode(episodes, item);
}

std::optional<Item> MpvPlayer::previousEpisode() const
{
    return playback::previousEpisode(episodes, item);
}

QVariant MpvPlayer::getNextEpisode() const
{
    const auto e = nextEpisode();
    return e ? QVariant::fromValue(*e) : QVariant();
}

QVariant MpvPlayer::getPreviousEpisode() const
{
    const auto e = previousEpisode();
    return e ? QVariant::fromValue(*e) : QVariant();
}

QString MpvPlayer::getPlaylistImageUrl(const Item &episode, int maxWidth, int maxHeight) const
{
    const QString prefix = repository->api().apiPrefix();
    return playback::firstImageUrl(playbackData.embyServerUrl, prefix, episode,
                                   {playback::ImageKind::Primary, playback::ImageKind::Thumb, playback::ImageKind::Backdrop},
                                   maxWidth, maxHeight);
}

bool MpvPlayer::skipNext()
{
    const auto e = nextEpisode();
    if (!e)
        return false;
    switchEpisode(*e);
    return true;
}

bool MpvPlayer::skipPrevious()
{
    const auto e = previousEpisode();
    if (!e)
        return false;
    switchEpisode(*e);
    return true;
}

void MpvPlayer::switchEpisode(const Item &episode)
{
    std::optional<int> versionIndex;
    std::optional<QString> versionName;
    if (currentSource && currentPlaybackInfo) {
        const QList<MediaSource> &sources = currentPlaybackInfo->MediaSources;
        for (int i = 0; i < sources.size(); ++i) {
            if (sources.at(i).Id == currentSource->Id) {
                versionIndex = i;
                versionName = sources.at(i).Name;
                break;
            }
        }
    }
    stopPlayback();
    play(episode, std::nullopt, std::nullopt, std::nullopt, versionIndex, versionName, false);
}

// ---- stopping and errors ----------------------------------------------------------------------

void MpvPlayer::setErrorMessage(const QString &text)
{
    errorMessage = text;
    if (!text.isEmpty()) {
        playbackActive = false;
        sleepBlocker.setActive(false);
    }
    emit errorMessageChanged();
}

void MpvPlayer::stopPlayback(std::function<void()> onDone)
{
    playbackActive = false;
    sleepBlocker.setActive(false);
    // The body is built now, so it still carries the position from before the reset below; onDone
    // runs when the report is answered, or at once when no report is due.
    updatePlayStatusStopped(std::move(onDone));
    progressTimer->stop();
    loadingTimer->stop();
    if (mpv)
        mpv->commandAsync({QStringLiteral("stop")});
    position = 0;
    duration = 0;
    bufferPos = 0;
    emit positionChanged();
    emit durationChanged();
    emit bufferPosChanged();
    if (danmuManager)
        danmuManager->reset();
    mediaSegments.reset();
    if (skipIntroOutroManager)
        skipIntroOutroManager->reset();
}

void MpvPlayer::cleanup()
{
    // A settings message still waiting for its timer would be lost when the program quits.
    flushPlayerConfig();
    if (!mpv) {
        emit cleanupDone();
        return;
    }
    SessionTimer *timer = clock->createTimer(this, true);
    const auto finished = std::make_shared<bool>(false);
    connect(timer, &SessionTimer::timeout, this, [this, timer, finished] {
        if (!*finished) {
            *finished = true;
            qDebug() << "Cleanup timeout, forcing cleanup completion";
            emit cleanupDone();
        }
        timer->deleteLater();
    });
    timer->start(kCleanupTimeoutMs);
    QPointer<MpvPlayer> self(this);
    QPointer<SessionTimer> guardTimer(timer);
    stopPlayback([self, guardTimer, finished] {
        if (*finished)
            return;
        *finished = true;
        if (guardTimer) {
            guardTimer->stop();
            guardTimer->deleteLater();
        }
        if (self)
            emit self->cleanupDone();
    });
    setMpvProperty(MpvProp::VideoOutput, QStringLiteral("null"));
}

// ---- QML operations ---------------------------------------------------------------------------

void MpvPlayer::loadFile(const QString &url)
{
    if (!mpv)
        return;
    if (!playback::isPlayableStreamUrl(url)) {
        qWarning().noquote() << "Refused stream address:" << playback::maskedUrl(url);
        return;
    }
    mpv->commandAsync({QStringLiteral("loadfile"), url, QStringLiteral("replace"), QStringLiteral("0")});
}

void MpvPlayer::unpause()
{
    if (mpv)
        setMpvProperty(MpvProp::Pause, false);
}

void MpvPlayer::setSeekingPosition(int value)
{
    seekingPosition = value;
    emit seekingPositionChanged();
}

void MpvPlayer::addSubtitle(const QUrl &fileUrl)
{
    if (!mpv || !fileUrl.isLocalFile())
        return;
    const QString path = fileUrl.toLocalFile();
    if (!QFileInfo(path).isFile())
        return;
    mpv->commandAsync({QStringLiteral("sub-add"), path});
}

QStringList MpvPlayer::getAvailableFonts() const
{
    return QFontDatabase::families();
}

void MpvPlayer::setVideoAspect(VideoAspect type)
{
    if (mpv) {
        const bool keep = type != VideoAspectEnum::Stretch;
        setMpvProperty(MpvProp::KeepAspect, keep);
        setMpvProperty(MpvProp::Panscan, type == VideoAspectEnum::Crop ? QStringLiteral("1") : QStringLiteral("0"));
    }
    videoAspect = type;
    emit videoAspectChanged();
    if (configTimer)
        configTimer->start(kConfigDebounceMs);
}

// The progress reports and the settings message to the app are in mpvplayer_report.cpp, the
// keyboard control in mpvplayer_keys.cpp.

