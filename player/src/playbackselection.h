#pragma once
// The choices a playback session makes without talking to libmpv: the media source (version) to
// play, by the request and the user's preferred-version rules, and the audio or subtitle track a
// file starts with, by the requested stream position, the remembered language and the preferred
// stream language. Plain functions of their arguments, so the session stays thin and the rules can
// be checked one by one.
#include "item.h"
#include "playerconfig.h"
#include "track.h"

#include <QList>
#include <QString>
#include <optional>

namespace playback {

// ---- media sources ----------------------------------------------------------------------------

// Streams of one kind ("Video", "Audio", "Subtitle", compared exactly) in the source's order.
QList<MediaStream> streamsOfType(const MediaSource &source, const QString &type);
// "AverageFrameRate" of the first video stream rounded half away from zero; 0 without one.
int frameRate(const MediaSource &source);

// The user's preferred-version rules (one per line) applied to the sources; none when no line
// narrowed the choice.
std::optional<MediaSource> getPreferredVersion(const QList<MediaSource> &sources, const QString &rules);
// Requested id, then requested name (ignoring case), then index, then the preferred version, then
// the first source.
std::optional<MediaSource> selectMediaSource(const PlaybackInfo &info, const std::optional<QString> &sourceId,
                                             const std::optional<int> &sourceIndex,
                                             const std::optional<QString> &sourceName, const QString &rules);

// ---- tracks -----------------------------------------------------------------------------------

// The tracks that stand for a real stream (not the off entry).
QList<Track> realTracks(const QList<Track> &tracks);

struct TrackRequest
{
    std::optional<int> position;   // among the source's streams of the kind; -1 off
    std::optional<QString> language;
    int preferredCode = PlayerCodes::LangDef;
};
// The track for a request. A position names a server stream of the kind (sourceStreams); the track
// that carries that stream is taken, and only when no track carries it the track at that position
// among the real tracks.
std::optional<Track> findBestTrack(const QList<Track> &tracks, const TrackRequest &request,
                                   const QList<MediaStream> &sourceStreams);
}   // namespace playback
