#pragma once
// What the app hands the player for one playback ("playbackData" of the start-up file), what the
// player sends back about changed settings ("updatePlayerConfig"), and the body of the playback
// reports posted to the media server.
#include "item.h"
#include "playerconfig.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace zelvo::player {

struct QtPlaybackData
{
    int embyServerId = 0;    // the app's id of the server record
    QString embyServerUrl;   // base address of the media server
    bool isJellyfin = false;
    QString embyUserId;
    QString accessToken;
    Item item;                     // empty when the start-up data has none
    QVariantMap queryParameters;   // client identification sent as query items
    QString authorization;         // value of the "Authorization" header
    QString userAgent;
    QString deviceId;
    QString configDir;           // mpv configuration folder
    QString logDir;              // folder of the mpv log files
    QJsonObject deviceProfile;   // sent with every playback-information request
    bool strmDirectLinkPlay = false;
    std::optional<qint64> position;   // start position in microseconds
    std::optional<QString> sourceId;
    std::optional<int> audioStreamIndex;      // -1: no stream
    std::optional<int> subtitleStreamIndex;   // -1: no stream
    std::optional<int> secondarySubtitleStreamIndex;
    std::optional<PlaybackInfo> playbackInfo;
    std::optional<QStringList> playlists;

    static QtPlaybackData fromJson(const QJsonObject &json);
};

// Settings the player changed during the run; only present fields are written.
struct UpdatePlayerConfig
{
    std::optional<double> lastRate;
    std::optional<int> lastVolume;
    std::optional<int> x;
    std::optional<int> y;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<bool> isMaximized;
    std::optional<bool> isFullscreen;
    std::optional<SubtitleStyle> subtitleStyle;
    std::optional<DanmuConfig> danmuConfig;
    std::optional<VideoAspectEnum::Value> rememberVideoAspect;

    QJsonObject toJson() const;
    bool operator==(const UpdatePlayerConfig &) const = default;
};

// Body of the Sessions/Playing reports (start, Progress, Stopped).
struct PlaybackProgressInfo
{
    QString EventName;
    int VolumeLevel = 100;
    bool IsMuted = false;
    bool IsPaused = false;
    QString RepeatMode = QStringLiteral("RepeatNone");
    int SubtitleOffset = 0;
    double PlaybackRate = 1.0;
    qint64 MaxStreamingBitrate = 140000000;   // bits per second
    qint64 PositionTicks = 0;                 // 100 ns ticks
    qint64 PlaybackStartTimeTicks = 0;
    int SubtitleStreamIndex = 0;
    int AudioStreamIndex = 0;
    QString PlayMethod = QStringLiteral("DirectStream");
    QString PlaySessionId;
    QString MediaSourceId;
    bool CanSeek = true;
    QString ItemId;
    int PlaylistIndex = 0;
    int PlaylistLength = 1;
    bool Shuffle = false;

    QJsonObject toJson() const;
    bool operator==(const PlaybackProgressInfo &) const = default;
};

}   // namespace zelvo::player

// See item.h.
using zelvo::player::PlaybackProgressInfo;
using zelvo::player::QtPlaybackData;
using zelvo::player::UpdatePlayerConfig;
