#include "common/network/server_dialect.h"

#include "models/local/emby_server.h"

namespace server_dialect {

QString apiRoot(bool isJellyfin)
{
    return isJellyfin ? QString() : QStringLiteral("/emby");
}

QString apiRoot(const EmbyServer &server)
{
    return apiRoot(server.isJellyfin());
}

QString path(bool isJellyfin, const QString &embyPath)
{
    if (isJellyfin && embyPath.startsWith(QLatin1String("/emby/")))
        return embyPath.mid(5);
    return embyPath;
}

QString path(const EmbyServer &server, const QString &embyPath)
{
    return path(server.isJellyfin(), embyPath);
}

QString tokenKey(bool isJellyfin)
{
    return isJellyfin ? QStringLiteral("ApiKey") : QStringLiteral("api_key");
}

QString tokenKey(const EmbyServer &server)
{
    return tokenKey(server.isJellyfin());
}

} // namespace server_dialect
