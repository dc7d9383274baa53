/*
 * Reads and writes a remembered track choice from a single field list, so both directions use the
 * same JSON keys and a new field is added in one place.
 */
#include "models/local/remember_track.h"

#include "models/record_support.h"

#define FIELDS(X)                                                                               \
    X(serverId, "serverId")                                                                     \
    X(itemId, "itemId") X(sourceId, "sourceId") X(sourceName, "sourceName")                     \
        X(audioIndex, "audioIndex") X(audioLang, "audioLang") X(subtitleIndex, "subtitleIndex") \
            X(subtitleLang, "subtitleLang") X(secondarySubtitleIndex, "secondarySubtitleIndex") \
                X(secondarySubtitleLang, "secondarySubtitleLang")

Json RememberTrack::toJson() const
{
    Json object = Json::object();
    FIELDS(ZELVO_WRITE_FIELD)
    return object;
}

RememberTrack RememberTrack::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    RememberTrack result;
    // Each entry passes only the member and its key, so the macro depends on the local names `r`
    // and `result`.
    FIELDS(ZELVO_READ_FIELD)
    return result;
}

#undef FIELDS
