#pragma once
// The logged-in user of a server.

#include <QString>

#include <optional>

#include "models/remote/policy.h"
#include "utils/json.h"

struct User
{
    QString name;
    QString id;                               // every user path of the server API contains it
    std::optional<QString> primaryImageTag;   // the user's picture, shown as the server's avatar
    std::optional<Policy> policy;
    std::optional<QString> serverId;

    static User fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const User &other) const;
};

size_t qHash(const User &value, size_t seed = 0);
