#pragma once
// The track lists of a session: libmpv's "track-list" read into tracks, the off entries, the
// tracks matched with the server's streams (with placeholders for external subtitles libmpv has
// not loaded) and the title a placeholder is loaded under.
#include "item.h"
#include "track.h"

#include <QList>
#include <QString>

namespace playback {

// ---- tracks -----------------------------------------------------------------------------------

// libmpv's track list; empty when the text is not a list.
QList<Track> parseTrackList(const QString &trackListJson);
Track offAudioTrack();
Track offSubtitleTrack();
// Server address of an external stream: the server plus "DeliveryUrl" (empty without one).
QString externalStreamUrl(const QString &server, const MediaStream &stream);
// Gives libmpv's tracks of one kind their server streams; with external, also adds placeholders
// for external server streams libmpv has not loaded.
void attachMediaStreams(const QString &kind, QList<Track> &tracks, const QList<MediaStream> &streams,
                        bool withExternal, const QString &server);
// Title of a subtitle placeholder loaded with "sub-add".
QString placeholderTitle(const MediaStream &stream);

}   // namespace playback
