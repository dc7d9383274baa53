#pragma once
// What a server tells before any login: its name and version.

#include <QString>

#include "utils/json.h"

struct EmbyServerPublicInfo
{
    QString serverName;    // "ServerName"
    QString version;       // "Version"; a Jellyfin server's begins with "10."
    QString productName;   // "ProductName" ("Jellyfin Server"); the empty text when not sent

    // A Jellyfin server: its version begins with "10.", or (newer releases, whose version no
    // longer does) its product name says so.
    bool isJellyfin() const;

    static EmbyServerPublicInfo fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const EmbyServerPublicInfo &other) const = default;
};
