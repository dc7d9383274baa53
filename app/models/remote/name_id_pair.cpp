/*
 * Reads the name as text but keeps the id as a raw JSON value, so a numeric id is written back as
 * a number. Equality and hashing both use name and id and have to be changed together, or equal
 * pairs could hash differently.
 */
#include "models/remote/name_id_pair.h"

#include "models/record_support.h"

NameIdPair NameIdPair::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    NameIdPair result;
    result.name = r.getString("Name");
    // Taken without a type check; the empty text when missing or null.
    const Json *id = r.raw("Id");
    result.id = id ? *id : Json("");
    return result;
}

Json NameIdPair::toJson() const
{
    Json object = Json::object();
    records::appendKey(object, "Name", records::toJsonValue(name));
    records::appendKey(object, "Id", id);
    return object;
}

bool NameIdPair::operator==(const NameIdPair &other) const
{
    return name == other.name && records::jsonEquals(id, other.id);
}

size_t qHash(const NameIdPair &value, size_t seed)
{
    seed = records::fieldHash(seed, value.name);
    return records::fieldHash(seed, value.id);
}
