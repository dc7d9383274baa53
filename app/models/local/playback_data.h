#pragma once
// The playback request of the in-app player (second element of the "/player" route arguments) and
// of the external mpv launcher. Same choices and conventions as QtPlaybackData; no JSON form.

#include "models/local/server_routing.h"
#include "models/remote/item_list.h"
#include "models/remote/playback_info.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <chrono>
#include <optional>

struct PlaybackData
{
    Item item;
    std::optional<std::chrono::microseconds> startPosition;   // none: the player's own rule
    std::optional<QString> sourceId;
    std::optional<qint64> audioStreamIndex;   // -1 off, none no choice
    std::optional<qint64> subtitleStreamIndex;
    std::optional<qint64> secondarySubtitleStreamIndex;
    std::optional<PlaybackInfo> playbackInfo;
    std::optional<ServerRouting> serverRouting;   // none: the server's current address
    std::optional<QList<Item>> episodes;          // the season's episodes, external mpv only
};

Q_DECLARE_METATYPE(PlaybackData)
