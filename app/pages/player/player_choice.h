#pragma once
// The in-app player's own choices, made without the engine: the media source a playback starts
// with and the audio or subtitle track a file starts with. Plain functions of their arguments:
// the player's state holder passes the settings and the remembered choice in.

#include "models/local/stream_language.h"
#include "models/local/track.h"
#include "models/remote/media_source.h"

#include <QList>
#include <QString>

#include <optional>

namespace player_choice {

// The source to play, the first rule that yields one: the source with `sourceId`, the first
// with the name `sourceName` (exact case), the one at `position` (when inside the list), the one
// the user's version rules prefer (`preferredVersion`, the setting's lines), the first source.
// None for an empty list.
std::optional<MediaSource> _findBestSource(const QList<MediaSource> &sources, const std::optional<QString> &sourceId,
                                           std::optional<qint64> position, const std::optional<QString> &sourceName,
                                           const QString &preferredVersion);

// The track to start with among the real tracks of one kind: the user's remembered choice
// (position -1: none; the entry at the position when its language is the remembered one; the
// first of the language; the entry at the position), else the preference (`off`: none; a
// language: the stream the language rules pick, as on the detail page), else the server's
// default stream, else the first track. A position counts entries of `tracks`.
std::optional<Track> _findBestTrack(const QList<Track> &tracks, std::optional<qint64> position,
                                    const std::optional<QString> &language, StreamLanguage preference);

// A real track: anything but the "none" entry (number -1 without a server stream or a file).
bool isRealTrack(const Track &track);

}   // namespace player_choice
