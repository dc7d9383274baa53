/*
 * Converts an icon pack and its icons from and to JSON, each reader using the same keys as its
 * writer. IconPack passes its icon list to the shared list overloads, which call IconPackData for
 * each element.
 */
#include "models/remote/icon_pack.h"

#include "models/record_support.h"

IconPackData IconPackData::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    // Filled by position, so the order must follow the members: name, then url.
    return IconPackData{r.getString("name"), r.getString("url")};
}

Json IconPackData::toJson() const
{
    Json object = Json::object();
    records::appendKey(object, "name", records::toJsonValue(name));
    records::appendKey(object, "url", records::toJsonValue(url));
    return object;
}

IconPack IconPack::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    IconPack result;
    result.url = r.getString("url");
    result.name = r.getString("name");
    result.description = r.getString("description");
    records::readField(r, "icons", result.icons);
    return result;
}

Json IconPack::toJson() const
{
    Json object = Json::object();
    records::appendKey(object, "url", records::toJsonValue(url));
    records::appendKey(object, "name", records::toJsonValue(name));
    records::appendKey(object, "description", records::toJsonValue(description));
    records::appendKey(object, "icons", records::toJsonValue(icons));
    return object;
}

IconPack IconPack::copyWith(const std::optional<QList<IconPackData>> &newIcons,
                            const std::optional<QString> &newUrl) const
{
    // Name and description carry over unchanged. A given empty list or empty text still replaces
    // the old value.
    IconPack copy = *this;
    if (newIcons)
        copy.icons = *newIcons;
    if (newUrl)
        copy.url = *newUrl;
    return copy;
}
