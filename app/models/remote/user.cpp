/*
 * Reads, writes, compares and hashes a User through one field table, so all four work on the same
 * fields and a new member of the struct needs a single new entry here.
 */
#include "models/remote/user.h"

#include "models/record_support.h"

#define FIELDS(X)   \
    X(name, "Name") \
    X(id, "Id") X(primaryImageTag, "PrimaryImageTag") X(policy, "Policy") X(serverId, "ServerId")

User User::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    User result;
    FIELDS(ZELVO_READ_FIELD)
    return result;
}

Json User::toJson() const
{
    Json object = Json::object();
    FIELDS(ZELVO_WRITE_FIELD)
    return object;
}

bool User::operator==(const User &other) const
{
    return true FIELDS(ZELVO_EQUAL_FIELD);
}

size_t qHash(const User &value, size_t seed)
{
    FIELDS(ZELVO_HASH_FIELD)
    return seed;
}

#undef FIELDS
