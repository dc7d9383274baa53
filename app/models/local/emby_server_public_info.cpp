/*
 * Reads and writes the three texts a server sends before login, and tells from the version and
 * product name whether it is a Jellyfin server.
 */
#include "models/local/emby_server_public_info.h"

#include "models/record_support.h"

EmbyServerPublicInfo EmbyServerPublicInfo::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    return EmbyServerPublicInfo{r.getString("ServerName"), r.getString("Version"), r.getString("ProductName")};
}

Json EmbyServerPublicInfo::toJson() const
{
    Json object = Json::object();
    records::appendKey(object, "ServerName", records::toJsonValue(serverName));
    records::appendKey(object, "Version", records::toJsonValue(version));
    // Left out when empty, so a server that sent no product name gets no such key.
    if (!productName.isEmpty())
        records::appendKey(object, "ProductName", records::toJsonValue(productName));
    return object;
}

bool EmbyServerPublicInfo::isJellyfin() const
{
    // The dot counts: "10.8.1" matches, "100.1" does not.
    return version.startsWith(QLatin1String("10."))
        || productName.contains(QLatin1String("jellyfin"), Qt::CaseInsensitive);
}
