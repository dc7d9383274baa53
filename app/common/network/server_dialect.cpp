#include "common/network/server_dialect.h"

#include "models/local/emby_server.h"

#include <QUrl>
#include <QUrlQuery>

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

QString addressWithToken(bool isJellyfin, const QString &address, const QString &token)
{
    if (!isJellyfin)
        return address;
    const QString embyKey = tokenKey(false);
    const QString jellyfinKey = tokenKey(true);
    QUrl url(address);
    QUrlQuery query(url);
    if (query.hasQueryItem(embyKey)) {
        const QString value = query.queryItemValue(embyKey, QUrl::FullyEncoded);
        query.removeAllQueryItems(embyKey);
        if (!query.hasQueryItem(jellyfinKey))
            query.addQueryItem(jellyfinKey, value);
    } else if (!query.hasQueryItem(jellyfinKey) && !token.isEmpty()) {
        query.addQueryItem(jellyfinKey, QString::fromLatin1(QUrl::toPercentEncoding(token)));
    }
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QString addressWithToken(const EmbyServer &server, const QString &address)
{
    if (!server.isJellyfin())
        return address;
    return addressWithToken(true, address, server.authenticate().accessToken);
}

} // namespace server_dialect
