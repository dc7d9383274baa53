// The session's reports to the media server and its messages to the app on standard output.
//
// Reports never hold up playback: each runs as its own coroutine on the GUI thread, its body is
// built when it starts (so it describes that moment even when the answer comes late), and a
// failure is only logged. Which report goes, and when progress is due, is the report scheduler's
// rule (`reports`): its status is read and written only before a report's request goes out and is
// never rolled back.

#include "playbacksession.h"
#include "objectguard.h"

#include "danmumanager.h"
#include "repository.h"
#include "sessionclock.h"
#include "stdoutmessenger.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSet>
#include <QTimer>

namespace {

// Items already handed to the app for its Trakt history; kept for the life of the process.
QSet<QString> &traktItemsSent()
{
    static QSet<QString> sent;
    return sent;
}

// Position of the first selected entry minus one (the list starts with its off entry, which so
// gives -1); -2 when nothing is selected or the list is still empty.
int reportedStreamIndex(const QList<Track> &tracks)
{
    for (int i = 0; i < tracks.size(); ++i) {
        if (tracks.at(i).selected)
            return i - 1;
    }
    return -2;
}

}   // namespace

// ---- report bodies ----------------------------------------------------------------------------

PlaybackProgressInfo PlaybackSession::buildProgressInfo(std::optional<QString> eventName, std::optional<int> atPosition) const
{
    PlaybackProgressInfo info;
    info.EventName = eventName.value_or(QString());
    info.VolumeLevel = volume;
    info.IsMuted = false;
    info.IsPaused = paused || loading;
    info.RepeatMode = QStringLiteral("RepeatNone");
    info.SubtitleOffset = 0;
    info.PlaybackRate = speed;
    info.MaxStreamingBitrate = 140000000;
    info.PositionTicks = qint64(atPosition.value_or(position)) * kTicksPerSecond;
    info.PlaybackStartTimeTicks = 0;
    info.SubtitleStreamIndex = reportedStreamIndex(subtitleTracks);
    if (subtitleChoiceOnItsWay && info.SubtitleStreamIndex == -1)
        info.SubtitleStreamIndex = *subtitleChoiceOnItsWay - 1;
    info.AudioStreamIndex = reportedStreamIndex(audioTracks);
    info.PlayMethod = QStringLiteral("DirectStream");
    info.PlaySessionId = currentPlaybackInfo ? currentPlaybackInfo->PlaySessionId : QString();
    info.MediaSourceId = currentSource ? currentSource->Id : QString();
    info.CanSeek = true;
    info.ItemId = item.Id;
    info.PlaylistIndex = 0;
    info.PlaylistLength = 1;
    info.Shuffle = false;
    return info;
}

// ---- reports ----------------------------------------------------------------------------------

QCoro::Task<> PlaybackSession::updatePlayStatusPlaying(int restartedAt)
{
    // The very first report of the process carries the position the first file was started at;
    // libmpv may not have reported it yet.
    std::optional<int> at = restartedAt;
    if (reports->status() == ReportStatus::None && playbackData.position)
        at = int(*playbackData.position / 1000000);
    const PlaybackProgressInfo info = buildProgressInfo(std::nullopt, at);
    // The subtitle still on its way is named by this report only: should libmpv fail to fetch it,
    // later reports say what libmpv shows.
    subtitleChoiceOnItsWay.reset();
    reports->record(ReportScheduler::Report::Start);
    const int serverId = playbackData.embyServerId;
    Repository *repo = repository;
    auto request = repo->updatePlayStatus(std::nullopt, info);
    const Result<void> result = co_await request;
    if (!result.isSuccess()) {
        qDebug().noquote() << "Playing report failed:" << result.error;
        co_return;
    }
    // Written also when the session went meanwhile: the server was used all the same.
    StdoutMessenger::sendUpdateLastWatchedDate(serverId);
}

QCoro::Task<> PlaybackSession::updatePlayStatusPaused()
{
    const bool isPaused = paused || loading;
    if (!reports->claim(isPaused ? ReportScheduler::Report::Pause : ReportScheduler::Report::Unpause,
                        std::chrono::seconds(duration)))
        co_return;
    const PlaybackProgressInfo info =
        buildProgressInfo(isPaused ? QStringLiteral("pause") : QStringLiteral("unpause"), std::nullopt);
    Repository *repo = repository;
    auto request = repo->updatePlayStatus(QStringLiteral("Progress"), info);
    const Result<void> result = co_await request;
    if (!result.isSuccess())
        qDebug().noquote() << "Pause report failed:" << result.error;
}

QCoro::Task<> PlaybackSession::updatePlayStatusProgress()
{
    // Nothing before the start report of the file: a stream that opens and shows nothing is not
    // being watched.
    if (!reports->claim(ReportScheduler::Report::Progress, std::chrono::seconds(duration)))
        co_return;
    const PlaybackProgressInfo info = buildProgressInfo(QStringLiteral("timeupdate"), std::nullopt);
    Repository *repo = repository;
    auto request = repo->updatePlayStatus(QStringLiteral("Progress"), info);
    const Result<void> result = co_await request;
    if (!result.isSuccess())
        qDebug().noquote() << "Progress report failed:" << result.error;
}

QCoro::Task<> PlaybackSession::updatePlayStatusStopped(std::function<void()> onDone)
{
    if (!reports->claim(ReportScheduler::Report::Stop)) {
        if (onDone)
            onDone();
        co_return;
    }
    const PlaybackProgressInfo info = buildProgressInfo(std::nullopt, std::nullopt);
    Repository *repo = repository;
    auto request = repo->updatePlayStatus(QStringLiteral("Stopped"), info);
    const Result<void> result = co_await request;
    if (!result.isSuccess())
        qDebug().noquote() << "Stopped report failed:" << result.error;
    // onDone guards what it touches itself; the session may be gone by now.
    if (onDone)
        onDone();
}

void PlaybackSession::onUpdatePlaystatusProgress()
{
    if (paused)
        return;
    updatePlayStatusProgress();
}

void PlaybackSession::onUpdatePlaystatusLoadingTimeout()
{
    updatePlayStatusProgress();
}

// ---- messages to the app ----------------------------------------------------------------------

void PlaybackSession::launchSuccess()
{
    StdoutMessenger::sendLaunchSuccess();
}

UpdatePlayerConfig PlaybackSession::currentPlayerConfigUpdate() const
{
    UpdatePlayerConfig config;
    config.lastRate = speed;
    // The session starts at volume 0 until libmpv reports the real one; 0 must not be stored as
    // the user's volume.
    if (volumeReported)
        config.lastVolume = volume;
    config.rememberVideoAspect = videoAspect;

    if (windowReporter)
        windowReporter(config);
    return config;
}

void PlaybackSession::onUpdatePlayerConfig()
{
    sendUpdatePlayerConfig(currentPlayerConfigUpdate());
}

void PlaybackSession::flushPlayerConfig()
{
    if (!configTimer || !configTimer->isActive())
        return;
    configTimer->stop();
    onUpdatePlayerConfig();
}

void PlaybackSession::sendUpdatePlayerConfig(const UpdatePlayerConfig &config)
{
    StdoutMessenger::sendUpdatePlayerConfig(config);
}

void PlaybackSession::updateSubtitleStyleConfig()
{
    SubtitleStyle style = playerConfig.subtitleStyle;
    style.subFont = subFont;
    style.subFontSize = mirrored.subFontSize;
    style.subPos = mirrored.subPos;
    style.subBorderSize = mirrored.subBorderSize;
    style.subShadowOffset = mirrored.subShadowOffset;
    style.subScale = mirrored.subScale;
    style.subBold = mirrored.subBold;
    style.subAssOverride = mirrored.subAssOverride;
    style.secondarySubPos = mirrored.secondarySubPos;
    style.secondarySubAssOverride = mirrored.secondarySubAssOverride;
    UpdatePlayerConfig config;
    config.subtitleStyle = style;
    sendUpdatePlayerConfig(config);
}

void PlaybackSession::updateDanmuConfig()
{
    // The danmaku layer's current settings; without it, the start-up ones.
    if (danmuManager)
        updateDanmuConfig(danmuManager->currentDanmuConfig(), danmuManager->visible());
    else
        updateDanmuConfig(playerConfig.danmuConfig, playerConfig.danmuConfig.visible);
}

void PlaybackSession::updateDanmuConfig(const DanmuConfig &current, bool visible)
{
    DanmuConfig danmu = playerConfig.danmuConfig;
    danmu.maxScrollLines = current.maxScrollLines;
    danmu.maxTopLines = current.maxTopLines;
    danmu.maxBottomLines = current.maxBottomLines;
    danmu.scrollSpeed = current.scrollSpeed;
    danmu.textScale = current.textScale;
    danmu.textTransparency = current.textTransparency;
    danmu.textBold = current.textBold;
    danmu.blockedWords = current.blockedWords;
    danmu.visible = visible;
    UpdatePlayerConfig config;
    config.danmuConfig = danmu;
    sendUpdatePlayerConfig(config);
}

void PlaybackSession::sendTraktHistory()
{
    if (!playerConfig.enableTraktSync)
        return;
    if (duration <= 0 || double(position) / double(duration) <= playerConfig.traktWatchedThreshold)
        return;
    if (item.Id.isEmpty() || traktItemsSent().contains(item.Id))
        return;
    traktItemsSent().insert(item.Id);
    StdoutMessenger::sendAddTraktHistory(playbackData.embyServerId, item.toJson(true));
}

// ---- end of the session -----------------------------------------------------------------------

void PlaybackSession::finishSession()
{
    // The last file has ended: the server still gets its stop report and the app any settings
    // message that is due, within the same time limit as closing the window, before the program
    // quits. The window goes at once: nothing is left to watch while the report is on its way.
    const ObjectGuard self(this);
    auto quitOnce = std::make_shared<QMetaObject::Connection>();
    *quitOnce = connect(this, &PlaybackSession::cleanupDone, this, [self, quitOnce] {
        QObject::disconnect(*quitOnce);
        if (!self)
            return;
        if (self->quitHandler)
            self->quitHandler();
        else
            QCoreApplication::quit();
    });
    // The settings message (window geometry included) is written by cleanup() before the window
    // is hidden.
    cleanup();
    if (self)
        emit hideRequested();
}
