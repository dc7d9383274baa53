/*
 * Converts the playback answer to and from JSON through one field list; the nested media sources
 * bring their own conversion.
 */
#include "models/remote/playback_info.h"

#include "models/record_support.h"

#define FIELDS(X)                   \
    X(mediaSources, "MediaSources") \
    X(playSessionId, "PlaySessionId")

PlaybackInfo PlaybackInfo::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    PlaybackInfo result;
    FIELDS(ZELVO_READ_FIELD)
    return result;
}

Json PlaybackInfo::toJson() const
{
    Json object = Json::object();
    FIELDS(ZELVO_WRITE_FIELD)
    return object;
}

#undef FIELDS
