/*
 * Converts a named address to and from a JSON object with two texts; the read throws for the first
 * one missing, name before url.
 */
#include "models/local/danmu_url.h"

DanmuUrl DanmuUrl::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    auto name = r.optString("name");
    auto url = r.optString("url");
    if (!name)
        throw JsonError("name", "missing");
    if (!url)
        throw JsonError("url", "missing");
    return DanmuUrl{*name, *url};
}

Json DanmuUrl::toJson() const
{
    Json object = Json::object();
    object["name"] = json::fromQString(name);
    object["url"] = json::fromQString(url);
    return object;
}
