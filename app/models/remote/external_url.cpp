/*
 * Converts a link from and to JSON and gives it equality and a hash, all driven by the one field
 * list below, whose order is also the order of the written keys.
 */
#include "models/remote/external_url.h"

#include "models/record_support.h"

#define FIELDS(X)   \
    X(name, "Name") \
    X(url, "Url")

ExternalUrl ExternalUrl::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    ExternalUrl result;
    FIELDS(ZELVO_READ_FIELD)
    return result;
}

Json ExternalUrl::toJson() const
{
    Json object = Json::object();
    FIELDS(ZELVO_WRITE_FIELD)
    return object;
}

bool ExternalUrl::operator==(const ExternalUrl &other) const
{
    return true FIELDS(ZELVO_EQUAL_FIELD);
}

size_t qHash(const ExternalUrl &value, size_t seed)
{
    FIELDS(ZELVO_HASH_FIELD)
    return seed;
}

#undef FIELDS
