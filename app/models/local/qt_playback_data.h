#pragma once
// The playback request handed to the player program (`QtPlaybackData`, the value of "playbackData"
// in its start-up file) and the start-up file's content (`PlayerData`).
//
// Stream indexes are positions in the chosen source's list of streams of that kind (audio list for
// audio, subtitle list for both subtitle indexes), not the server's stream Index; -1 means off and
// none means the player applies its own rules. Start positions are microseconds.

#include "models/remote/item_list.h"
#include "models/remote/playback_info.h"
#include "utils/json.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

struct QtPlaybackData
{
    qint64 embyServerId = 0;   // id of the server record; the player echoes it back
    QString embyServerUrl;     // the address the player uses
    bool isJellyfin = false;
    QString embyUserId;
    QString accessToken;
    Item item;
    QList<QPair<QString, QString>> queryParameters;   // client identification, "UserId" included
    QString authorization;                            // value of the Authorization header, token included
    QString userAgent;
    QString deviceId;
    Json deviceProfile = Json::object();   // {"DeviceProfile": {...}}
    QString configDir;                     // mpv configuration folder
    QString logDir;                        // mpv log folder
    std::optional<qint64> position;        // microseconds
    std::optional<QString> sourceId;
    std::optional<qint64> audioStreamIndex;
    std::optional<qint64> subtitleStreamIndex;
    std::optional<qint64> secondarySubtitleStreamIndex;
    std::optional<PlaybackInfo> playbackInfo;
    bool strmDirectLinkPlay = false;

    // The 21 keys in their fixed order; absent values are written as null, "playlists" always null.
    Json toJson() const;
};

struct PlayerData
{
    Json playerConfig = Json::object();   // the whole settings record as it is stored
    QtPlaybackData playbackData;

    // {"playerConfig": ..., "playbackData": ...}, in this order.
    Json toJson() const;
    // The compact UTF-8 text written to the start-up file.
    QByteArray toFileText() const;
};
