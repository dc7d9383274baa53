#pragma once
// What a server tells before any login: its name and version.

#include <QString>

#include "utils/json.h"

struct EmbyServerPublicInfo
{
    QString serverName;   // "ServerName"
    QString version;      // "Version"; a Jellyfin server's begins with "10."

    static EmbyServerPublicInfo fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const EmbyServerPublicInfo &other) const = default;
};
