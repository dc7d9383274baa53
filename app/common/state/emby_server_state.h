#pragma once
// The state of the server-list holder: every saved server in list order, or none before the
// first load.

#include <QList>

#include <optional>

#include "models/local/emby_server.h"

struct EmbyServerState
{
    std::optional<QList<EmbyServer>> servers;

    // A new list replaces the old one; none keeps it.
    EmbyServerState copyWith(std::optional<QList<EmbyServer>> newServers = std::nullopt) const
    {
        return EmbyServerState{newServers ? std::move(newServers) : servers};
    }

    bool operator==(const EmbyServerState &other) const = default;
};
