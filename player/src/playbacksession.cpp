#include "playbacksession.h"
#include "objectguard.h"

#include "danmumanager.h"
#include "failuretext.h"
#include "httprules/headers.h"
#include "showntext/showntext.h"
#include "infobarhelper.h"
#include "languagemanager.h"
#include "mpv.h"
#include "mpvoptions.h"
#include "pendingengine.h"
#include "playbackaddress.h"
#include "playbackitems.h"
#include "playbackselection.h"
#include "playbacktracks.h"
#include "repository.h"
#include "sessionclock.h"
#include "skipintrooutromanager.h"
#include "startuptrace.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QJsonDocument>
#include <QTimer>

#include <exception>
#include <utility>

namespace {

constexpr int kConfigDebounceMs = 300;
constexpr int kCleanupTimeoutMs = 10000;

// Progress every 11 s while playing, the period starting again at each change of pause or
// loading, and once 1 s after loading (a seek, buffering) ended.
ReportScheduler::Cadence reportCadence()
{
    ReportScheduler::Cadence cadence;
    cadence.period = std::chrono::milliseconds(11000);
    cadence.afterLoading = std::chrono::milliseconds(1000);
    return cadence;
}

void setupRepository(Repository *repository, const PlayerConfig &config, const QtPlaybackData &data)
{
    repository->setup(ServerAccess::fromPlaybackData(data), data.deviceProfile, config.ignoreSSLCertificates);
}

// Why the start-up record's header values cannot be sent, or an empty text.
QString startupHeaderFault(const QtPlaybackData &data)
{
    for (const auto &[name, value] : {std::pair<const char *, QString>{"User-Agent", data.userAgent},
                                      std::pair<const char *, QString>{"Authorization", data.authorization}}) {
        const QString fault = httprules::headerFault(name, value.toUtf8());
        if (!fault.isEmpty())
            return HttpClient::redact(fault);
    }
    return {};
}

bool hasStream(const Track &t)
{
    return t.id != -1 || t.mediaStream.has_value() || t.externalFilename.has_value();
}

}   // namespace

PlaybackSession::PlaybackSession(std::optional<PlayerConfig> config, std::optional<QtPlaybackData> data,
                                 EngineFactory engineFactory, SessionClock *clock, QObject *parent)
    : PlaybackSessionFace(parent), clock(clock ? clock : SessionClock::system())
{
    construct(std::move(config), std::move(data), engineFactory);
}

PlaybackSession::~PlaybackSession()
{
    *current.token = false;
    if (skipIntroOutroManager)
        skipIntroOutroManager->clearSessionContext(this);
    // The engine goes first, so that none of its signals reaches a half-destroyed session.
    releaseEngine();
}

void PlaybackSession::releaseEngine()
{
    // Answers still on their way change nothing any more; libmpv shuts down in the background.
    *current.token = false;
    delete mpv;
    mpv = nullptr;
}

void PlaybackSession::construct(std::optional<PlayerConfig> config, std::optional<QtPlaybackData> data,
                                const EngineFactory &engineFactory)
{
    repository = Repository::instance();
    // The danmaku and skip managers are process-wide objects that outlive every session: the
    // session pushes its context to them and answers their requests.
    danmuManager = DanmuManager::instance(QCoreApplication::instance());
    skipIntroOutroManager = SkipIntroOutroManager::instance(QCoreApplication::instance());
    if (skipIntroOutroManager) {
        connect(skipIntroOutroManager, &SkipIntroOutroManager::seekRequested, this, [this](int seconds) {
            if (skipIntroOutroManager->sessionOwner() == this)
                seekTo(seconds);
        });
        connect(skipIntroOutroManager, &SkipIntroOutroManager::skipNextRequested, this, [this] {
            if (skipIntroOutroManager->sessionOwner() == this)
                skipNext();
        });
    }
    if (danmuManager) {
        connect(danmuManager, &DanmuManager::settingsReportRequested, this,
                qOverload<>(&PlaybackSession::updateDanmuConfig));
    }
    reports = std::make_unique<ReportScheduler>(
        reportCadence(),
        [this](ReportScheduler::Due due) {
            if (due == ReportScheduler::Due::Period)
                onUpdatePlaystatusProgress();
            else
                onUpdatePlaystatusLoadingTimeout();
        },
        this->clock->source());
    retry.policy = std::make_unique<RetryPolicy>(this->clock->source());
    configTimer = clock->createTimer(this, true);
    stallTimer = clock->createTimer(this, true);
    connect(stallTimer, &SessionTimer::timeout, this, &PlaybackSession::onNothingCame);
    connect(this, &PlaybackSession::loadingChanged, this, &PlaybackSession::watchForData);
    connect(this, &PlaybackSession::bufferSpeedChanged, this, [this] {
        if (getBufferSpeed() > 0)
            dataArrived();
    });
    // Whatever the server sends counts, however slowly: an answer still trickling in is not one
    // that nothing has come of (its time limit ends it and says so).
    if (repository)
        connect(repository->embyClient(), &HttpClient::dataReceived, this, [this] { dataArrived(); });
    connect(this, &PlaybackSession::bufferPosChanged, this, [this] {
        if (std::exchange(stallBufferPos, getBufferPos()) != getBufferPos())
            dataArrived();
    });
    // The start-up file's user agent and authorisation go out as headers of every server call and
    // of libmpv's stream requests: a value with a line break would add headers of its own. Such a
    // file starts nothing.
    if (const QString fault = data ? startupHeaderFault(*data) : QString(); !fault.isEmpty()) {
        qWarning().noquote() << "StartupDataHelper:" << fault;
        setErrorMessage(QStringLiteral("Init config failed! ") + fault);
        return;
    }
    if (!initConfig(std::move(config), std::move(data))) {
        setErrorMessage(QStringLiteral("Init config failed!"));
        return;
    }
    if (!initMpv(engineFactory)) {
        setErrorMessage(QStringLiteral("Init mpv failed!"));
        return;
    }

    connect(configTimer, &SessionTimer::timeout, this, &PlaybackSession::onUpdatePlayerConfig);

    // libmpv still being opened: playback starts once it has started. A start that fails ends the
    // session there, with nothing asked of the server and nothing loading.
    if (auto *pending = qobject_cast<PendingEngine *>(mpv); pending && pending->isWaiting()) {
        connect(pending, &PendingEngine::started, this, &PlaybackSession::startPlayback);
        connect(pending, &PendingEngine::failed, this, [this, pending] {
            mpv = nullptr;
            pending->deleteLater();
            setErrorMessage(QStringLiteral("Init mpv failed!"));
        });
        return;
    }
    startPlayback();
}

void PlaybackSession::startPlayback()
{
    // libmpv has started: what it has is known now.
    showEngineSupport();
    // "position" is in microseconds; the load wants whole seconds.
    const int start = playbackData.position ? int(*playbackData.position / 1000000) : 0;
    play(playbackData.item, playbackData.playbackInfo, start, playbackData.sourceId, std::nullopt, std::nullopt, false);
    loadEpisodes(playbackData.item);
}

// ---- start-up ---------------------------------------------------------------------------------

bool PlaybackSession::initConfig(std::optional<PlayerConfig> config, std::optional<QtPlaybackData> data)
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
        choice.audio.index = playbackData.audioStreamIndex;
        choice.subtitle.index = playbackData.subtitleStreamIndex;
        choice.secondarySubtitle.index = playbackData.secondarySubtitleStreamIndex;
        setupRepository(repository, playerConfig, playbackData);
        return true;
    } catch (const std::exception &e) {
        qDebug() << e.what();
        return false;
    }
}

bool PlaybackSession::initMpv(const EngineFactory &engineFactory)
{
    try {
        const Mpv::Options options = playback::buildMpvOptions(playerConfig, playbackData, QDateTime::currentDateTime());
        if (options.contains(mpvName(MpvProp::LogFile)))
            QDir().mkpath(playbackData.logDir);
        QList<Mpv::Observed> observed;
        for (const PropertyRow &row : propertyTable()) {
            if (row.observed)
                observed.append({mpvName(row.property), row.format});
        }
        mpv = engineFactory ? engineFactory(this, options, observed) : nullptr;
        if (!mpv)
            return false;

        connect(mpv, &MpvEngine::propertyChangedGeneric, this, [this](const QString &name) { onMpvProperty(name, {}); });
        connect(mpv, &MpvEngine::propertyChangedString, this,
                [this](const QString &name, const QString &value) { onMpvProperty(name, value); });
        connect(mpv, &MpvEngine::propertyChangedInt, this,
                [this](const QString &name, int64_t value) { onMpvProperty(name, qint64(value)); });
        connect(mpv, &MpvEngine::propertyChangedDouble, this,
                [this](const QString &name, double value) { onMpvProperty(name, value); });
        connect(mpv, &MpvEngine::propertyChangedBool, this,
                [this](const QString &name, bool value) { onMpvProperty(name, value); });
        connect(mpv, &MpvEngine::endFileReceived, this, &PlaybackSession::onEndFile);
        connect(mpv, &MpvEngine::fileLoadedReceived, this, &PlaybackSession::onFileLoaded);
        connect(mpv, &MpvEngine::hookReceived, this, &PlaybackSession::onHook);
        connect(mpv, &MpvEngine::videoOutputFailed, this, &PlaybackSession::onVideoOutputFailed);
        connect(mpv, &MpvEngine::playbackRestarted, this, &PlaybackSession::onPlaybackRestarted);

        if (playerConfig.enableRememberVideoAspect)
            setVideoAspect(playerConfig.rememberVideoAspect);
        return true;
    } catch (const std::exception &e) {
        qDebug() << e.what();
        return false;
    }
}

void PlaybackSession::startLoading()
{
    if (loading)
        return;
    loading = true;
    emit loadingChanged();
    reports->loadingChanged(true);
}

QCoro::Task<> PlaybackSession::play(Item playItem, std::optional<PlaybackInfo> playbackInfo, std::optional<int> startPosition,
                                    std::optional<QString> mediaSourceId, std::optional<int> sourceIndex,
                                    std::optional<QString> sourceName, bool)
{
    *current.token = false;
    current.token = std::make_shared<bool>(true);
    const std::shared_ptr<bool> token = current.token;
    const ObjectGuard self(this);

    item = playItem;
    emit itemChanged();
    setPhase(Phase::Resolving);
    startLoading();
    loadItemDetails();
    loadMediaSegments();
    // The skip ranges are resolved now without the segments, and again when the segments or the
    // series ids arrive.
    if (skipIntroOutroManager)
        pushSkipContext();

    if (playbackInfo) {
        onPlaybackInfo(token, playbackInfo, mediaSourceId, sourceIndex, sourceName, startPosition);
        co_return;
    }
    Repository *repo = repository;
    startup_trace::mark("playback information asked");
    auto request = repo->getPlaybackInfo(playItem.Id, true);
    const Result<PlaybackInfo> result = co_await request;
    startup_trace::mark("playback information answered");
    if (!self || !*token)
        co_return;
    dataArrived();
    if (!result.isSuccess()) {
        // The status and a short sentence, not the server's whole page (a failure of reading a
        // good answer keeps the repository's own words).
        setErrorMessage(result.response.isSuccess() ? result.error : zelvo::player::failureText(result.response));
        co_return;
    }
    // An answer that is not JSON at all is not an answer without sources.
    if (result.data->MediaSources.isEmpty() && QJsonDocument::fromJson(result.response.body).isNull()) {
        setErrorMessage(zelvo::player::notJsonText(result.response.statusCode));
        co_return;
    }
    onPlaybackInfo(token, result.data, mediaSourceId, sourceIndex, sourceName, startPosition);
}

void PlaybackSession::onPlaybackInfo(const std::shared_ptr<bool> &token, std::optional<PlaybackInfo> info,
                                     std::optional<QString> mediaSourceId, std::optional<int> sourceIndex,
                                     std::optional<QString> sourceName, std::optional<int> startPosition)
{
    if (!token || !*token)
        return;
    if (!info) {
        setErrorMessage(QStringLiteral("playbackInfo is nullptr"));
        return;
    }
    current.info = info;
    const auto source =
        playback::selectMediaSource(*info, mediaSourceId, sourceIndex, sourceName, playerConfig.preferredVersion);
    if (source)
        playSource(*source, startPosition);
    else
        setErrorMessage(QStringLiteral("source is empty"));
}

QString PlaybackSession::buildStreamUrl(const Item &forItem, const MediaSource &source) const
{
    playback::StreamContext context;
    context.server = repository->server();
    context.strmDirectLinkPlay = playbackData.strmDirectLinkPlay;
    context.tvChannelDirectLinkPlay = playerConfig.tvChannelDirectLinkPlay;
    return playback::buildStreamUrl(forItem, source, context);
}

void PlaybackSession::playSource(const MediaSource &source, std::optional<int> startPosition)
{
    startLoading();
    current.source = source;
    const QString url = buildStreamUrl(item, source);
    if (!playback::isPlayableStreamUrl(url)) {
        // A channel's "Path" can be anything the server was told; only web addresses go to libmpv.
        qWarning().noquote() << "Refused stream address:" << playback::maskedUrl(url);
        reports->halt();
        setLoading(false);
        setErrorMessage(QStringLiteral("Unsupported stream address"));
        return;
    }
    // A new stream starts with a clean retry record.
    retry.policy->reset();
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

void PlaybackSession::loadUrl(const QString &url, std::optional<int> startPosition)
{
    qDebug().noquote() << "playUrl:" << playback::maskedUrl(url);
    current.url = url;
    current.start = startPosition;
    setPhase(Phase::Loading);
    sleepBlocker.setActive(!paused);
    if (!mpv)
        return;
    // Queued behind whatever libmpv is still doing, never waited for: a command of the file before
    // (an external subtitle still downloading) may hold libmpv's core while it waits for a server
    // that answers on this very thread. libmpv runs queued requests in order, so the load still
    // sees the agent and the proxy.
    const auto setQueued = [this](MpvProp property, const QString &value) {
        mpv->commandAsync({QStringLiteral("set"), mpvName(property), value});
    };
    setQueued(MpvProp::UserAgent, playbackData.userAgent);
    setQueued(MpvProp::HttpProxy, playback::systemProxyUrl(url).value_or(QString()));
    mpv->commandAsync({QStringLiteral("loadfile"), url, QStringLiteral("replace"), QStringLiteral("0"),
                       QStringLiteral("start=%1").arg(startPosition.value_or(0))});
    setQueued(MpvProp::Title, item.Name);
    setQueued(MpvProp::Pause, QStringLiteral("no"));
}

QCoro::Task<> PlaybackSession::loadItemDetails()
{
    if (skip.seriesImdbId || skip.seriesTmdbId || skip.seriesTvdbId || !item.SeriesId)
        co_return;
    const ObjectGuard self(this);
    Repository *repo = repository;
    const auto result = co_await repo->getItemInfo(playbackData.embyUserId, *item.SeriesId);
    if (!self)
        co_return;
    if (result.isSuccess()) {
        skip.seriesImdbId = result.data->getImdbId();
        skip.seriesTmdbId = playback::numericProviderId(*result.data, QStringLiteral("tmdb"));
        skip.seriesTvdbId = playback::numericProviderId(*result.data, QStringLiteral("tvdb"));
        if (skipIntroOutroManager)
            pushSkipContext();
    } else {
        qDebug().noquote() << result.error;
    }
}

QCoro::Task<> PlaybackSession::loadEpisodes(Item forItem)
{
    if (!forItem.SeriesId)
        co_return;
    const ObjectGuard self(this);
    Repository *repo = repository;
    const auto result = co_await repo->getEpisodes(*forItem.SeriesId);
    if (!self || !result.isSuccess())
        co_return;
    episodes = *result.data;
    emit episodesChanged();
}

QCoro::Task<> PlaybackSession::loadMediaSegments()
{
    if (!repository->isJellyfin())
        co_return;
    const ObjectGuard self(this);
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
    skip.segments = *result.data;
    if (skipIntroOutroManager)
        pushSkipContext();
}

void PlaybackSession::setPhase(Phase phase)
{
    if (sessionPhase == phase)
        return;
    sessionPhase = phase;
    emit phaseChanged();
}

void PlaybackSession::pushSkipContext()
{
    if (!skipIntroOutroManager)
        return;
    SkipIntroOutroManager::Sources context;
    context.config = playerConfig;
    context.item = item;
    context.segments = skip.segments;
    context.imdb = skip.seriesImdbId;
    context.tmdb = skip.seriesTmdbId;
    context.tvdb = skip.seriesTvdbId;
    skipIntroOutroManager->setSessionContext(this, context);
}

// ---- libmpv events ----------------------------------------------------------------------------

// Handlers of the properties with rules of their own; the plain mirrors and the dispatch are in
// mpvplayer_properties.cpp.

// libmpv's whole track list, kept as it arrives: the rules that choose and remember tracks read the
// kept list, never libmpv itself.
void PlaybackSession::onTrackList(const QVariant &value)
{
    mpvTracks = playback::parseTrackList(value.toString());
    // The list of the file being opened: every opened file has at least one track, and an empty list
    // is the one of the file before it being taken down.
    if (!mpvTracks.isEmpty())
        choice.listSinceLoad = true;
    updateTracks();
    if (choice.subtitleOnItsWay
        && std::any_of(subtitleTracks.cbegin() + 1, subtitleTracks.cend(), [](const Track &t) { return t.selected; }))
        choice.subtitleOnItsWay.reset();
    if (choice.pending && choice.listSinceLoad) {
        choice.pending = false;
        selectTracks();
    }
}

void PlaybackSession::onSubFont(const QVariant &value)
{
    // The family the system actually draws for the name, which may be a substitute.
    QFont font(value.toString());
    subFont = QFontInfo(font).family();
    emit subFontChanged();
}

void PlaybackSession::onTimePosFull(const QVariant &value)
{
    // Danmaku follow the position in milliseconds.
    if (danmuManager)
        danmuManager->setCurrentTime(int(value.toDouble() * 1000));
}

void PlaybackSession::onSpeed(const QVariant &value)
{
    speed = QString::number(value.toDouble(), 'f', 2).toDouble();
    emit speedChanged();
}

// After a stop libmpv may still hand over the old file's position and length until its "stop" has
// run; they must not undo the reset of the stopped session.
void PlaybackSession::onTimePos(const QVariant &value)
{
    if (!isPlaybackActive())
        return;
    position = int(value.toLongLong());
    emit positionChanged();
    if (skipIntroOutroManager)
        skipIntroOutroManager->updatePosition(position, duration, [this] { return nextEpisode().has_value(); });
    sendTraktHistory();
    retry.policy->reached(std::chrono::seconds(position));
}

void PlaybackSession::onDuration(const QVariant &value)
{
    if (!isPlaybackActive())
        return;
    duration = int(value.toLongLong());
    emit durationChanged();
}

void PlaybackSession::onVolume(const QVariant &value)
{
    volume = int(value.toLongLong());
    levels.volumeReported = true;
    emit volumeChanged();
}

void PlaybackSession::onPause(const QVariant &value)
{
    const bool v = value.toBool();
    if (v == paused)
        return;
    paused = v;
    sleepBlocker.setActive(isPlaybackActive() && !paused);
    emit pausedChanged();
    updatePlayStatusPaused();
    if (danmuManager) {
        if (paused)
            emit danmuManager->pause();
        else
            emit danmuManager->resume();
    }
    reports->restart();
}

// MpvProp::PausedForCache and MpvProp::Seeking: the session is loading while either says so.
void PlaybackSession::onBuffering(const QVariant &value)
{
    const bool v = value.toBool();
    if (v == loading)
        return;
    // libmpv may go on reporting its cache or seek after the session failed (a video output that
    // could not start while the film was opening): nothing loads behind the error.
    if (v && sessionPhase == Phase::Failed)
        return;
    setLoading(v);
    reports->loadingChanged(loading);
}

void PlaybackSession::watchForData()
{
    if (loading && sessionPhase != Phase::Failed && sessionPhase != Phase::Stopped)
        stallTimer->start(int(zelvo::player::kReceiveTimeout.count()));
    else
        stallTimer->stop();
}

void PlaybackSession::dataArrived()
{
    if (stallTimer->isActive())
        stallTimer->start(int(zelvo::player::kReceiveTimeout.count()));
}

void PlaybackSession::onNothingCame()
{
    if (loading && sessionPhase != Phase::Failed && sessionPhase != Phase::Stopped)
        InfoBarHelper::instance()->showWarning(zelvo::player::stillWaitingText(zelvo::player::kReceiveTimeout));
}

void PlaybackSession::setLoading(bool value)
{
    if (loading == value)
        return;
    loading = value;
    emit loadingChanged();
}

void PlaybackSession::onFileLoaded()
{
    startup_trace::mark("file loaded");
    // The retry count is not cleared here: a stream that opens and then breaks at the same place
    // would otherwise reload for ever. It is cleared once playback gets clearly past the restart.
    if (sessionPhase == Phase::Loading)
        setPhase(Phase::Playing);
    // The start report goes once playback has started: libmpv reports the tracks it chose and the
    // end of its first seek only after this event.
    startReportDue = true;
    reports->restart();
}

void PlaybackSession::onPlaybackRestarted()
{
    if (startReportDue) {
        startReportDue = false;
        // libmpv restarts playback once its first seek is over: the session no longer loads, even
        // before libmpv's own report of it arrives.
        onBuffering(false);
        // libmpv reports property changes only once its queued events are out: the start report
        // waits for those of this moment (the chosen tracks) to be handled.
        // The position is the one of this moment: by the time those events are handled, playback
        // may already have gone on.
        const std::shared_ptr<bool> token = current.token;
        const int restartedAt = position;
        QMetaObject::invokeMethod(
            this,
            [this, token, restartedAt] {
                if (*token && sessionPhase == Phase::Playing)
                    updatePlayStatusPlaying(restartedAt);
            },
            Qt::QueuedConnection);
    }
    if (videoStarted)
        return;
    videoStarted = true;
    emit videoStartedChanged();
}

void PlaybackSession::onEndFile(mpv_end_file_reason reason, int error)
{
    // The end of a file the session has already let go of (stopped, or ended with an error)
    // retries nothing and moves nowhere.
    if (sessionPhase == Phase::Stopped || sessionPhase == Phase::Failed)
        return;
    const bool failed = RetryPolicy::isFailure(reason, error, std::chrono::seconds(position), std::chrono::seconds(duration));
    if (failed) {
        qDebug().noquote() << QStringLiteral("发生错误，end-file: %1, %2").arg(int(reason)).arg(error);
        // The reload belongs to this stream only: a switch or a stop in the meantime cancels it.
        const std::shared_ptr<bool> token = current.token;
        const std::optional<QString> failedUrl = current.url;
        const auto reload = [this, token, failedUrl](std::chrono::milliseconds from) {
            if (!*token || sessionPhase != Phase::Retrying || !current.url || current.url != failedUrl)
                return;
            loadUrl(*current.url, int(std::chrono::duration_cast<std::chrono::seconds>(from).count()));
        };
        if (!retry.policy->failed(std::chrono::seconds(position), std::chrono::seconds(duration),
                                  std::chrono::seconds(current.start.value_or(0)), reload)) {
            setErrorMessage(QStringLiteral("Load Fail"));
            return;
        }
        qDebug().noquote() << QStringLiteral("重试播放");
        setPhase(Phase::Retrying);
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

void PlaybackSession::onVideoOutputFailed()
{
    // The render-API output starts only once the video item has its render context: a load before
    // that fails its video and is retried like any other.
    if (sessionPhase == Phase::Failed || isLibmpvMode())
        return;
    // Not the stream's fault: loading it again would fail the same way, and what plays without a
    // picture is of no use. The user is told which setting chooses another output.
    const QString name = playback::videoOutputName(playerConfig.videoOut);
    qWarning().noquote() << "The video output" << name << "could not start";
    // An answer still on its way (the playback information, when libmpv fails before the load)
    // loads nothing any more.
    *current.token = false;
    stopPlayback();
    setErrorMessage(QCoreApplication::translate("MpvPlayer", "videoOutputFailed").arg(name));
}

void PlaybackSession::onHook(const QString &name)
{
    qDebug() << "hook" << name;
    if (name == QLatin1String("on_preloaded"))
        startup_trace::mark("stream opened");
    if (name == QLatin1String("on_load")) {
        retry.loadFailed = false;
        choice.listSinceLoad = false;
        choice.pending = false;
        choice.subtitleOnItsWay.reset();
    } else if (name == QLatin1String("on_load_fail")) {
        retry.loadFailed = true;
    } else if (name == QLatin1String("on_unload")) {
        choice.pending = false;
        choice.subtitleOnItsWay.reset();
        if (!retry.loadFailed)
            rememberTrackChoice();
    } else if (name == QLatin1String("on_preloaded")) {
        // libmpv reports the opened file's tracks before it asks this hook; should the list still
        // be on its way, the choice is made as soon as it arrives (libmpv then plays its own choice
        // for that moment).
        if (choice.listSinceLoad)
            selectTracks();
        else
            choice.pending = true;
    }
}

// ---- tracks -----------------------------------------------------------------------------------

void PlaybackSession::updateTracks()
{
    const QList<Track> &all = mpvTracks;
    QList<Track> audio;
    QList<Track> subs;
    for (const Track &t : all) {
        if (t.type == QStringLiteral("audio"))
            audio << t;
        else if (t.type == QStringLiteral("sub"))
            subs << t;
    }
    if (current.source) {
        const QString server = playbackData.embyServerUrl;
        playback::attachMediaStreams(QStringLiteral("audio"), audio,
                                     playback::streamsOfType(*current.source, QStringLiteral("Audio")), false, server);
        playback::attachMediaStreams(QStringLiteral("sub"), subs,
                                     playback::streamsOfType(*current.source, QStringLiteral("Subtitle")), true, server);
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

void PlaybackSession::selectTracks()
{
    const QList<Track> audio = playback::realTracks(audioTracks);
    const QList<Track> subs = playback::realTracks(subtitleTracks);
    const QList<MediaStream> audioStreams =
        current.source ? playback::streamsOfType(*current.source, QStringLiteral("Audio")) : QList<MediaStream>();
    const QList<MediaStream> subStreams =
        current.source ? playback::streamsOfType(*current.source, QStringLiteral("Subtitle")) : QList<MediaStream>();

    const Track audioChoice =
        playback::findBestTrack(audio, {choice.audio.index, choice.audio.language, playerConfig.audioLanguage}, audioStreams)
            .value_or(playback::offAudioTrack());
    const Track subChoice =
        playback::findBestTrack(subs, {choice.subtitle.index, choice.subtitle.language, playerConfig.subtitleLanguage},
                                subStreams)
            .value_or(playback::offSubtitleTrack());
    Track secondaryChoice = playback::findBestTrack(subs,
                                                    {choice.secondarySubtitle.index, choice.secondarySubtitle.language,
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
    // An external subtitle is selected only once libmpv has fetched it, which may be after playback
    // started: until then the reports say the choice, not the "off" libmpv shows meanwhile.
    choice.subtitleOnItsWay.reset();
    if (hasStream(subChoice) && subChoice.id < 0) {
        const auto at = std::find(subtitleTracks.cbegin(), subtitleTracks.cend(), subChoice);
        if (at != subtitleTracks.cend())
            choice.subtitleOnItsWay = int(at - subtitleTracks.cbegin());
    }
    apply(MpvProp::SecondarySid, secondaryChoice);

    for (const Track &t : subs) {
        if (t.id != -1 || !t.external || !t.mediaStream)
            continue;
        mpv->commandAsync({QStringLiteral("sub-add"), playback::externalStreamUrl(playbackData.embyServerUrl, *t.mediaStream),
                           t == subChoice ? QStringLiteral("select") : QStringLiteral("auto"),
                           playback::placeholderTitle(*t.mediaStream)});
    }
}

void PlaybackSession::rememberTrackChoice()
{
    if (audioTracks.size() <= 1 && subtitleTracks.size() <= 1)
        return;
    choice.audio = {};
    choice.subtitle = {};
    choice.secondarySubtitle = {};

    const auto remember = [this](const std::optional<Track> &track, const QString &streamType, TrackRequest &request) {
        if (!track)
            return;
        if (track->isOff()) {
            request.index = -1;
            return;
        }
        request.language = track->lang;
        if (track->mediaStream && current.source) {
            const QList<MediaStream> streams = playback::streamsOfType(*current.source, streamType);
            const int at = int(streams.indexOf(*track->mediaStream));
            if (at >= 0)
                request.index = at;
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
             choice.audio);
    remember(firstWhere(subtitleTracks, [](const Track &t) { return t.selected; }), QStringLiteral("Subtitle"),
             choice.subtitle);
    remember(firstWhere(subtitleTracks, [](const Track &t) { return t.secondarySelected; }), QStringLiteral("Subtitle"),
             choice.secondarySubtitle);
}

// ---- episodes ---------------------------------------------------------------------------------

std::optional<Item> PlaybackSession::nextEpisode() const
{
    return playback::nextEpisode(episodes, item);
}

std::optional<Item> PlaybackSession::previousEpisode() const
{
    return playback::previousEpisode(episodes, item);
}

QVariant PlaybackSession::getNextEpisode() const
{
    const auto e = nextEpisode();
    return e ? QVariant::fromValue(*e) : QVariant();
}

QVariant PlaybackSession::getPreviousEpisode() const
{
    const auto e = previousEpisode();
    return e ? QVariant::fromValue(*e) : QVariant();
}

QString PlaybackSession::getPlaylistImageUrl(const Item &episode, int maxWidth, int maxHeight) const
{
    const QString prefix = repository->api().apiPrefix();
    return playback::firstImageUrl(playbackData.embyServerUrl, prefix, episode,
                                   {playback::ImageKind::Primary, playback::ImageKind::Thumb, playback::ImageKind::Backdrop},
                                   maxWidth, maxHeight);
}

bool PlaybackSession::skipNext()
{
    const auto e = nextEpisode();
    if (!e)
        return false;
    switchEpisode(*e);
    return true;
}

bool PlaybackSession::skipPrevious()
{
    const auto e = previousEpisode();
    if (!e)
        return false;
    switchEpisode(*e);
    return true;
}

void PlaybackSession::switchEpisode(const Item &episode)
{
    std::optional<int> versionIndex;
    std::optional<QString> versionName;
    if (current.source && current.info) {
        const QList<MediaSource> &sources = current.info->MediaSources;
        for (int i = 0; i < sources.size(); ++i) {
            if (sources.at(i).Id == current.source->Id) {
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

void PlaybackSession::setErrorMessage(const QString &text)
{
    // Shown in the error window: often a server's words, which never steer how text is drawn.
    errorMessage = showntext::plain(text);
    if (!text.isEmpty()) {
        setPhase(Phase::Failed);
        sleepBlocker.setActive(false);
        // Nothing loads behind an error: the loading ring stops with it.
        reports->halt();
        setLoading(false);
    }
    emit errorMessageChanged();
}

void PlaybackSession::stopPlayback(std::function<void()> onDone)
{
    setPhase(Phase::Stopped);
    startReportDue = false;
    sleepBlocker.setActive(false);
    // The body is built now, so it still carries the position from before the reset below; onDone
    // runs when the report is answered, or at once when no report is due.
    updatePlayStatusStopped(std::move(onDone));
    reports->halt();
    if (mpv)
        mpv->commandAsync({QStringLiteral("stop")});
    position = 0;
    duration = 0;
    mirrored.bufferPos = 0;
    emit positionChanged();
    emit durationChanged();
    emit bufferPosChanged();
    if (danmuManager)
        danmuManager->reset();
    skip.segments.reset();
    if (skipIntroOutroManager)
        skipIntroOutroManager->reset();
}

void PlaybackSession::cleanup()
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
    const ObjectGuard self(this);
    const ObjectGuard guardTimer(timer);
    const auto finish = [self, guardTimer, finished] {
        if (*finished)
            return;
        *finished = true;
        if (guardTimer) {
            guardTimer->stop();
            guardTimer->deleteLater();
        }
        if (self)
            emit self->cleanupDone();
    };
    stopPlayback([self, finished, finish] {
        if (*finished || !self)
            return;
        // Nothing more is due to the server: libmpv goes now, in the background, and the session
        // ends once it has let go of its video output. The program then quits without libmpv
        // still drawing into a window that is going, or still running while the process ends.
        self->releaseEngine();
        Mpv::whenShutdownsEnd(self.get(), finish);
    });
    // Without waiting: taking the video output down may need the render thread, which in the
    // basic render loop is this one.
    if (mpv)
        mpv->commandAsync({QStringLiteral("set"), mpvName(MpvProp::VideoOutput), QStringLiteral("null")});
}

// ---- QML operations ---------------------------------------------------------------------------

void PlaybackSession::loadFile(const QString &url)
{
    if (!mpv)
        return;
    if (!playback::isPlayableStreamUrl(url)) {
        qWarning().noquote() << "Refused stream address:" << playback::maskedUrl(url);
        return;
    }
    mpv->commandAsync({QStringLiteral("loadfile"), url, QStringLiteral("replace"), QStringLiteral("0")});
}

void PlaybackSession::unpause()
{
    if (mpv)
        setMpvProperty(MpvProp::Pause, false);
}

void PlaybackSession::setSeekingPosition(int value)
{
    seekingPosition = value;
    emit seekingPositionChanged();
}

void PlaybackSession::addSubtitle(const QUrl &fileUrl)
{
    if (!mpv || !fileUrl.isLocalFile())
        return;
    const QString path = fileUrl.toLocalFile();
    if (!QFileInfo(path).isFile())
        return;
    mpv->commandAsync({QStringLiteral("sub-add"), path});
}

QStringList PlaybackSession::getAvailableFonts() const
{
    return QFontDatabase::families();
}

void PlaybackSession::setVideoAspect(VideoAspect type)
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
