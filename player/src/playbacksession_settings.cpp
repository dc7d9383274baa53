// Run-time settings of the playback session: seeking, chapter jumps, speed, volume, pause, track
// choice, subtitle position and style, Anime4K shaders, the statistics overlay and the cursor.
//
// Each is a thin translation into one libmpv property write or command. The session's own property
// values follow libmpv's change notifications rather than these setters, so the QML always shows
// what libmpv applied. Nothing is sent while there is no libmpv instance.

#include "playbacksession.h"

#include "anime4k.h"
#include "mpv.h"
#include "sessionclock.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kSettingsDebounceMs = 300;
// Within this many seconds after a chapter's start, "previous chapter" goes to the chapter before.
constexpr int kPreviousChapterGraceSeconds = 3;

int chapterStartSeconds(const Chapter &c)
{
    return int(c.StartPositionTicks / kTicksPerSecond);
}

}   // namespace

void PlaybackSession::restartConfigTimer()
{
    if (configTimer)
        configTimer->start(kSettingsDebounceMs);
}

void PlaybackSession::seekTo(int seconds)
{
    if (!mpv)
        return;
    int target = seconds > duration ? duration : seconds;
    if (target <= 0)
        target = 0;
    setMpvProperty(MpvProp::TimePos, target);
}

void PlaybackSession::seekBy(int seconds)
{
    seekTo(position + seconds);
}

void PlaybackSession::seekNextChapter()
{
    if (!mpv || !item.Chapters || item.Chapters->isEmpty() || item.isInvalidChapters())
        return;
    for (const Chapter &c : *item.Chapters) {
        const int start = chapterStartSeconds(c);
        if (start > position + 1) {
            seekTo(start);
            return;
        }
    }
}

void PlaybackSession::seekPreviousChapter()
{
    if (!mpv || !item.Chapters || item.Chapters->isEmpty() || item.isInvalidChapters())
        return;
    const QList<Chapter> &chapters = *item.Chapters;
    int current = -1;
    for (int i = 0; i < chapters.size(); ++i) {
        if (chapterStartSeconds(chapters.at(i)) > position)
            break;
        current = i;
    }
    if (current < 0) {
        seekTo(0);
        return;
    }
    const int start = chapterStartSeconds(chapters.at(current));
    if (position - start > kPreviousChapterGraceSeconds)
        seekTo(start);
    else if (current > 0)
        seekTo(chapterStartSeconds(chapters.at(current - 1)));
    else
        seekTo(0);
}

void PlaybackSession::pause()
{
    if (mpv)
        setMpvProperty(MpvProp::Pause, true);
}

void PlaybackSession::togglePause()
{
    if (!mpv)
        return;
    if (paused)
        unpause();
    else
        pause();
}

void PlaybackSession::setSpeed(double value)
{
    if (!mpv)
        return;
    setMpvProperty(MpvProp::Speed, value);
    restartConfigTimer();
}

void PlaybackSession::setVolume(int value)
{
    if (!mpv)
        return;
    setMpvProperty(MpvProp::Volume, value);
    restartConfigTimer();
}

void PlaybackSession::toggleMute()
{
    if (!mpv)
        return;
    if (volume > 0) {
        levels.volumeBeforeMute = volume;
        setVolume(0);
    } else {
        setVolume(levels.volumeBeforeMute);
    }
}

void PlaybackSession::setTrackProperty(MpvProp property, const Track &track)
{
    if (!mpv)
        return;
    if (track.isOff())
        setMpvProperty(property, QStringLiteral("no"));
    else
        setMpvProperty(property, track.id);
}

void PlaybackSession::setAudioTrack(const Track &track)
{
    setTrackProperty(MpvProp::Aid, track);
}

void PlaybackSession::setSubtitleTrack(const Track &track)
{
    // The user's own choice replaces one still on its way.
    choice.subtitleOnItsWay.reset();
    setTrackProperty(MpvProp::Sid, track);
}

void PlaybackSession::setSecondarySubtitleTrack(const Track &track)
{
    setTrackProperty(MpvProp::SecondarySid, track);
}

void PlaybackSession::setSubDelay(double seconds)
{
    if (mpv)
        setMpvProperty(MpvProp::SubDelay, seconds);
}

void PlaybackSession::setSecondarySubDelay(double seconds)
{
    if (mpv)
        setMpvProperty(MpvProp::SecondarySubDelay, seconds);
}

void PlaybackSession::setSubFontSize(int value)
{
    if (mpv)
        setMpvProperty(MpvProp::SubFontSize, value);
}

void PlaybackSession::setSubPos(int value)
{
    if (mpv)
        setMpvProperty(MpvProp::SubPos, value);
}

void PlaybackSession::setSecondarySubPos(int value)
{
    if (mpv)
        setMpvProperty(MpvProp::SecondarySubPos, value);
}

void PlaybackSession::setSubBorderSize(int value)
{
    if (mpv)
        setMpvProperty(MpvProp::SubOutlineSize, value);
}

void PlaybackSession::setSubShadowOffset(int value)
{
    if (mpv)
        setMpvProperty(MpvProp::SubShadowOffset, value);
}

void PlaybackSession::setSubScale(double value)
{
    if (mpv)
        setMpvProperty(MpvProp::SubScale, value);
}

void PlaybackSession::setSubBold(bool value)
{
    if (mpv)
        setMpvProperty(MpvProp::SubBold, value);
}

void PlaybackSession::setSubAssOverride(const QString &value)
{
    if (mpv)
        setMpvProperty(MpvProp::SubAssOverride, value.toLower());
}

void PlaybackSession::setSecondarySubAssOverride(const QString &value)
{
    if (mpv)
        setMpvProperty(MpvProp::SecondarySubAssOverride, value.toLower());
}

void PlaybackSession::setSubFont(const QString &value)
{
    if (mpv)
        setMpvProperty(MpvProp::SubFont, value);
}

void PlaybackSession::setAnime4K(Anime4KEnum::Value mode)
{
    if (!mpv)
        return;
    // The chain replaces whatever user shaders were in force; each file runs on the output of the
    // one before, so the order of the appends is the order of the chain.
    mpv->commandAsync({QStringLiteral("change-list"), mpvName(MpvProp::GlslShaders), QStringLiteral("clr"), QString()});
    for (const QString &file : anime4KShaders(mode)) {
        mpv->commandAsync({QStringLiteral("change-list"), mpvName(MpvProp::GlslShaders), QStringLiteral("append"),
                           QLatin1String(kAnime4KShaderPrefix) + file});
    }
    mpv->commandAsync({QStringLiteral("show-text"), QStringLiteral("Anime4K: ") + anime4KDisplayName(mode)});
    anime4k = mode;
    emit anime4KChanged();
    restartConfigTimer();
}

void PlaybackSession::toggleStatsShown()
{
    if (mpv)
        mpv->commandAsync({QStringLiteral("script-binding"), QStringLiteral("stats/display-stats-toggle")});
}

void PlaybackSession::setCursorVisible(bool visible)
{
    // Override cursors stack: every hide needs its own show.
    if (visible)
        QGuiApplication::restoreOverrideCursor();
    else
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
}

void PlaybackSession::updateWindowInfo()
{
    restartConfigTimer();
}
