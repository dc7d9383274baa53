#include "models/local/emby_server_public_info.h"

#include "models/record_support.h"

EmbyServerPublicInfo EmbyServerPublicInfo::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    return EmbyServerPublicInfo{r.getString("ServerName"), r.getString("Version")};
}

Json EmbyServerPublicInfo::toJson() const
{
    Json object = Json::object();
    records::appendKey(object, "ServerName", records::toJsonValue(serverName));
    records::appendKey(object, "Version", records::toJsonValue(version));
    return object;
}
