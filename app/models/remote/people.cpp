/*
 * Converts a cast or crew entry to and from JSON, and compares and hashes it, all through one
 * field list. A new member needs an entry there to take part in any of these.
 */
#include "models/remote/people.h"

#include "models/record_support.h"

#define FIELDS(X) \
    X(id, "Id")   \
    X(name, "Name") X(primaryImageTag, "PrimaryImageTag") X(role, "Role") X(type, "Type")

People People::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    People result;
    FIELDS(ZELVO_READ_FIELD)
    return result;
}

Json People::toJson() const
{
    Json object = Json::object();
    FIELDS(ZELVO_WRITE_FIELD)
    return object;
}

bool People::operator==(const People &other) const
{
    return true FIELDS(ZELVO_EQUAL_FIELD);
}

size_t qHash(const People &value, size_t seed)
{
    FIELDS(ZELVO_HASH_FIELD)
    return seed;
}

#undef FIELDS
