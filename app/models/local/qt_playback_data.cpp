/*
 * Turns a playback request into the JSON text of the player's start-up file. toFileText dumps
 * PlayerData::toJson, which nests the result of QtPlaybackData::toJson beside the settings record.
 */
#include "models/local/qt_playback_data.h"

namespace {

// Keeps "not set" apart from zero: a position of 0 is written as 0, and only an empty optional
// becomes null. The constexpr branch is needed because QString goes through json::fromQString.
template <class T>
Json orNull(const std::optional<T> &value)
{
    if (!value)
        return nullptr;
    if constexpr (std::is_same_v<T, QString>)
        return json::fromQString(*value);
    else
        return *value;
}

}   // namespace

Json QtPlaybackData::toJson() const
{
    Json parameters = Json::object();
    // The pairs become members of one object, so when a key occurs twice the later value replaces
    // the earlier.
    for (const auto &[key, value] : queryParameters)
        parameters[key.toStdString()] = json::fromQString(value);

    Json object = Json::object();
    object["embyServerId"] = embyServerId;
    object["embyServerUrl"] = json::fromQString(embyServerUrl);
    object["isJellyfin"] = isJellyfin;
    object["embyUserId"] = json::fromQString(embyUserId);
    object["accessToken"] = json::fromQString(accessToken);
    object["item"] = item.toJson();
    object["queryParameters"] = std::move(parameters);
    object["authorization"] = json::fromQString(authorization);
    object["userAgent"] = json::fromQString(userAgent);
    object["deviceId"] = json::fromQString(deviceId);
    object["deviceProfile"] = deviceProfile;
    object["configDir"] = json::fromQString(configDir);
    object["logDir"] = json::fromQString(logDir);
    object["position"] = orNull(position);
    object["sourceId"] = orNull(sourceId);
    object["audioStreamIndex"] = orNull(audioStreamIndex);
    object["subtitleStreamIndex"] = orNull(subtitleStreamIndex);
    object["secondarySubtitleStreamIndex"] = orNull(secondarySubtitleStreamIndex);
    // Written out here because PlaybackInfo needs its own toJson; Json(nullptr) gives both
    // branches the same type.
    object["playbackInfo"] = playbackInfo ? playbackInfo->toJson() : Json(nullptr);
    object["playlists"] = nullptr;
    object["strmDirectLinkPlay"] = strmDirectLinkPlay;
    return object;
}

Json PlayerData::toJson() const
{
    Json object = Json::object();
    object["playerConfig"] = playerConfig;
    object["playbackData"] = playbackData.toJson();
    return object;
}

QByteArray PlayerData::toFileText() const
{
    return json::dump(toJson());
}
