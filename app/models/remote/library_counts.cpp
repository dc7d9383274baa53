/*
 * Maps the three counts to and from JSON through one field list, so reading and writing share the
 * same keys in the same order.
 */
#include "models/remote/library_counts.h"

#include "models/record_support.h"

#define FIELDS(X)               \
    X(movieCount, "MovieCount") \
    X(seriesCount, "SeriesCount") X(episodeCount, "EpisodeCount")

LibraryCounts LibraryCounts::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    LibraryCounts result;
    FIELDS(ZELVO_READ_FIELD)
    return result;
}

Json LibraryCounts::toJson() const
{
    Json object = Json::object();
    FIELDS(ZELVO_WRITE_FIELD)
    return object;
}

#undef FIELDS
