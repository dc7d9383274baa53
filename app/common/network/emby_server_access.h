#pragma once
// The few facts of a saved server that the HTTP steps need, in one place.

#include <QList>
#include <QString>

#include <optional>

#include "models/local/emby_server.h"

namespace server_access {
inline std::optional<qint64> id(const EmbyServer &s)
{
    return s.id();
}
inline QString serverUrl(const EmbyServer &s)
{
    return s.serverUrl();
}
inline QString accessToken(const EmbyServer &s)
{
    return s.authenticate().accessToken;
}
inline QList<ServerRouting> routings(const EmbyServer &s)
{
    return s.serverRoutingList();
}
inline QString routingUrl(const ServerRouting &r)
{
    return r.url;
}
}   // namespace server_access
