/*
 * Converts UserData to and from JSON, compares it and hashes it, all four from a single field
 * table.
 */
#include "models/remote/user_data.h"

#include "models/record_support.h"

// A member left out here still compiles, but is neither read, written, compared nor hashed.
#define USER_DATA_FIELDS(X)                           \
    X(playedPercentage, "PlayedPercentage")           \
    X(playbackPositionTicks, "PlaybackPositionTicks") \
    X(isFavorite, "IsFavorite")                       \
    X(lastPlayedDate, "LastPlayedDate")               \
    X(played, "Played")                               \
    X(unplayedItemCount, "UnplayedItemCount")

UserData UserData::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    UserData result;
    USER_DATA_FIELDS(ZELVO_READ_FIELD)
    return result;
}

Json UserData::toJson() const
{
    Json object = Json::object();
    USER_DATA_FIELDS(ZELVO_WRITE_FIELD)
    return object;
}

bool UserData::operator==(const UserData &other) const
{
    return true USER_DATA_FIELDS(ZELVO_EQUAL_FIELD);
}

// Built from the same table as operator==, since equal values must hash alike.
size_t qHash(const UserData &value, size_t seed)
{
    USER_DATA_FIELDS(ZELVO_HASH_FIELD)
    return seed;
}
