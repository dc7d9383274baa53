/*
 * Builds the JSON body of a playback report from the current member values. The keys are appended
 * one by one in a fixed order, and there is no reader for the way back. Only the event name needs
 * a translation of its own, from the enum to the server's text.
 */
#include "models/remote/playback_body.h"

#include "models/record_support.h"

std::string_view eventNameJsonText(EventName name)
{
    switch (name) {
    case EventName::timeUpdate:
        return "TimeUpdate";
    case EventName::pause:
        return "Pause";
    case EventName::unpause:
        return "Unpause";
    }
    // Reached only by a value outside the enumerators, which is then reported as a time update.
    // The switch has no default case, so compilers can warn when a new enumerator is not handled.
    return "TimeUpdate";
}

Json PlaybackBody::toJson() const
{
    using records::appendKey;
    using records::toJsonValue;
    Json object = Json::object();
    // Without an event the key is appended with JSON null. The string view is copied into a
    // std::string to build the JSON text.
    appendKey(object, "EventName", eventName ? Json(std::string(eventNameJsonText(*eventName))) : Json(nullptr));
    appendKey(object, "VolumeLevel", toJsonValue(volumeLevel));
    appendKey(object, "IsMuted", toJsonValue(isMuted));
    appendKey(object, "IsPaused", toJsonValue(isPaused));
    appendKey(object, "RepeatMode", toJsonValue(repeatMode));
    appendKey(object, "SubtitleOffset", toJsonValue(subtitleOffset));
    appendKey(object, "PlaybackRate", toJsonValue(playbackRate));
    appendKey(object, "MaxStreamingBitrate", toJsonValue(maxStreamingBitrate));
    appendKey(object, "PositionTicks", toJsonValue(positionTicks));
    appendKey(object, "PlaybackStartTimeTicks", toJsonValue(playbackStartTimeTicks));
    appendKey(object, "SubtitleStreamIndex", toJsonValue(subtitleStreamIndex));
    appendKey(object, "AudioStreamIndex", toJsonValue(audioStreamIndex));
    appendKey(object, "PlayMethod", toJsonValue(playMethod));
    appendKey(object, "PlaySessionId", toJsonValue(playSessionId));
    appendKey(object, "MediaSourceId", toJsonValue(mediaSourceId));
    appendKey(object, "CanSeek", toJsonValue(canSeek));
    appendKey(object, "ItemId", toJsonValue(itemId));
    appendKey(object, "PlaylistIndex", toJsonValue(playlistIndex));
    appendKey(object, "PlaylistLength", toJsonValue(playlistLength));
    appendKey(object, "NowPlayingQueue", Json::array());
    return object;
}
