/*
 * Converts a server's alternative address to and from JSON, with the same three keys in both
 * directions.
 */
#include "models/local/server_routing.h"

#include "models/record_support.h"

ServerRouting ServerRouting::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    ServerRouting result;
    // The optional read comes first and `required` then insists on a value; `name` skips that step
    // and may stay empty.
    result.id = records::required(r.optString("id"), "id");
    result.url = records::required(r.optString("url"), "url");
    result.name = r.optString("name");
    return result;
}

Json ServerRouting::toJson() const
{
    Json object = Json::object();
    records::appendKey(object, "id", records::toJsonValue(id));
    records::appendKey(object, "url", records::toJsonValue(url));
    records::appendKey(object, "name", records::toJsonValue(name));
    return object;
}
