/*
 * Reads the start-up record from JSON and writes two outgoing records back to JSON. Reading begins
 * with a default-built record and overwrites it key by key, so optional fields can stay empty, and
 * the session later takes emptiness as "not requested". The two writers treat missing data
 * differently: the settings message holds just the fields that were set, while the playback report
 * has a fixed set of keys apart from its event name. No state is shared between the conversions.
 */
#include "playbackdata.h"

#include "jsonutil.h"

#include <QJsonArray>

namespace zelvo::player {

QtPlaybackData QtPlaybackData::fromJson(const QJsonObject &json)
{
    QtPlaybackData d;
    d.embyServerId = jsonInt(json, QStringLiteral("embyServerId"));
    d.embyServerUrl = jsonString(json, QStringLiteral("embyServerUrl"));
    d.isJellyfin = jsonBool(json, QStringLiteral("isJellyfin"));
    d.embyUserId = jsonString(json, QStringLiteral("embyUserId"));
    d.accessToken = jsonString(json, QStringLiteral("accessToken"));
    // Without this test a missing item would still go through Item::fromJson with an empty object;
    // skipping the call keeps the default-built Item.
    if (jsonPresent(json, QStringLiteral("item")))
        d.item = Item::fromJson(json.value(QStringLiteral("item")).toObject());
    // toObject() gives an empty object when the key is missing or holds another type, so the loop
    // below then adds nothing.
    const QJsonObject query = json.value(QStringLiteral("queryParameters")).toObject();
    for (auto it = query.constBegin(); it != query.constEnd(); ++it)
        d.queryParameters.insert(it.key(), it.value().toVariant());
    d.authorization = jsonString(json, QStringLiteral("authorization"));
    d.userAgent = jsonString(json, QStringLiteral("userAgent"));
    d.deviceId = jsonString(json, QStringLiteral("deviceId"));
    d.configDir = jsonString(json, QStringLiteral("configDir"));
    d.logDir = jsonString(json, QStringLiteral("logDir"));
    d.deviceProfile = json.value(QStringLiteral("deviceProfile")).toObject();
    d.strmDirectLinkPlay = jsonBool(json, QStringLiteral("strmDirectLinkPlay"));
    // Left empty when absent, which startPlayback() turns into second 0. A value of 90500000
    // microseconds becomes a start at 90 s, since the division there drops the fraction.
    if (jsonPresent(json, QStringLiteral("position")))
        d.position = jsonValueToInt64(json.value(QStringLiteral("position")));
    d.sourceId = jsonOptionalString(json, QStringLiteral("sourceId"));
    // An empty index and -1 differ: empty leaves the choice to the language rules of
    // findBestTrack(), while -1 makes it return no track.
    d.audioStreamIndex = jsonOptionalInt(json, QStringLiteral("audioStreamIndex"));
    d.subtitleStreamIndex = jsonOptionalInt(json, QStringLiteral("subtitleStreamIndex"));
    d.secondarySubtitleStreamIndex = jsonOptionalInt(json, QStringLiteral("secondarySubtitleStreamIndex"));
    // When this stays empty, play() asks the server for the playback information; when it is set,
    // play() uses it directly and sends no such request.
    if (jsonPresent(json, QStringLiteral("playbackInfo")))
        d.playbackInfo = PlaybackInfo::fromJson(json.value(QStringLiteral("playbackInfo")).toObject());
    if (jsonPresent(json, QStringLiteral("playlists")))
        d.playlists = jsonArrayToStringList(json.value(QStringLiteral("playlists")).toArray());
    return d;
}

QJsonObject UpdatePlayerConfig::toJson() const
{
    QJsonObject o;
    // These tests ask whether the optional holds a value, not whether the value is non-zero: a
    // volume of 0, an x of 0 or a false flag is still written.
    if (lastRate)
        o.insert(QStringLiteral("lastRate"), *lastRate);
    if (lastVolume)
        o.insert(QStringLiteral("lastVolume"), *lastVolume);
    if (x)
        o.insert(QStringLiteral("x"), *x);
    if (y)
        o.insert(QStringLiteral("y"), *y);
    if (width)
        o.insert(QStringLiteral("width"), *width);
    if (height)
        o.insert(QStringLiteral("height"), *height);
    if (isMaximized)
        o.insert(QStringLiteral("isMaximized"), *isMaximized);
    if (isFullscreen)
        o.insert(QStringLiteral("isFullscreen"), *isFullscreen);
    // Nested settings are written as whole objects through their own toJson(), not as single
    // changed fields.
    if (subtitleStyle)
        o.insert(QStringLiteral("subtitleStyle"), subtitleStyle->toJson());
    if (danmuConfig)
        o.insert(QStringLiteral("danmuConfig"), danmuConfig->toJson());
    if (rememberVideoAspect)
        o.insert(QStringLiteral("rememberVideoAspect"), videoAspectToString(*rememberVideoAspect));
    return o;
}

QJsonObject PlaybackProgressInfo::toJson() const
{
    QJsonObject o;
    // The one key that may be missing; the other texts are written even when empty.
    if (!EventName.isEmpty())
        o.insert(QStringLiteral("EventName"), EventName);
    o.insert(QStringLiteral("VolumeLevel"), VolumeLevel);
    o.insert(QStringLiteral("IsMuted"), IsMuted);
    o.insert(QStringLiteral("IsPaused"), IsPaused);
    o.insert(QStringLiteral("RepeatMode"), RepeatMode);
    o.insert(QStringLiteral("SubtitleOffset"), SubtitleOffset);
    o.insert(QStringLiteral("PlaybackRate"), PlaybackRate);
    o.insert(QStringLiteral("MaxStreamingBitrate"), MaxStreamingBitrate);
    // Ticks need 64 bits: 90 s is already 900000000 ticks, and a 32-bit int would overflow after
    // about 214 s.
    o.insert(QStringLiteral("PositionTicks"), PositionTicks);
    o.insert(QStringLiteral("PlaybackStartTimeTicks"), PlaybackStartTimeTicks);
    o.insert(QStringLiteral("SubtitleStreamIndex"), SubtitleStreamIndex);
    o.insert(QStringLiteral("AudioStreamIndex"), AudioStreamIndex);
    o.insert(QStringLiteral("PlayMethod"), PlayMethod);
    o.insert(QStringLiteral("PlaySessionId"), PlaySessionId);
    o.insert(QStringLiteral("MediaSourceId"), MediaSourceId);
    o.insert(QStringLiteral("CanSeek"), CanSeek);
    o.insert(QStringLiteral("ItemId"), ItemId);
    o.insert(QStringLiteral("PlaylistIndex"), PlaylistIndex);
    o.insert(QStringLiteral("PlaylistLength"), PlaylistLength);
    o.insert(QStringLiteral("Shuffle"), Shuffle);
    return o;
}

}   // namespace zelvo::player
