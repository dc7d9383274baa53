/*
 * Rewrites paths, addresses and login fields from the Emby form into the one the server's kind
 * takes. The rules sit in the functions that take a bool; those that take an EmbyServer read its
 * kind, and for an address its access token, and hand on to them. No state is kept between calls.
 */
#include "common/network/server_dialect.h"

#include "models/local/emby_server.h"
#include "httprules/addressvalues.h"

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
    // The slash after "emby" in the test keeps a path like "/embyart/1" whole. Dropping five
    // characters leaves the next slash in place: "/emby/Users/1" becomes "/Users/1".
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

// An Emby address comes back untouched. For Jellyfin, "?api_key=abc" becomes "?ApiKey=abc"; if
// both keys are present, the existing ApiKey wins and api_key is dropped. `token` is used only
// when the address has neither key and the token is not empty.
QString addressWithToken(bool isJellyfin, const QString &address, const QString &token)
{
    if (!isJellyfin)
        return address;
    const QString embyKey = tokenKey(false);
    const QString jellyfinKey = tokenKey(true);
    QUrl url(address);
    QUrlQuery query(url);
    if (query.hasQueryItem(embyKey)) {
        // Read in encoded form because addQueryItem expects encoded text: a "%2B" decoded here
        // would go back as a bare "+".
        const QString value = query.queryItemValue(embyKey, QUrl::FullyEncoded);
        query.removeAllQueryItems(embyKey);
        if (!query.hasQueryItem(jellyfinKey))
            query.addQueryItem(jellyfinKey, value);
    } else if (!query.hasQueryItem(jellyfinKey) && !token.isEmpty()) {
        query.addQueryItem(jellyfinKey, httprules::encodedValue(token));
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

QString clientName()
{
    return QStringLiteral("Zelvo Windows");
}

namespace {

// The fields both forms share, in the order the servers' own clients send them.
QString identificationFields(const ClientIdentity &id)
{
    return QStringLiteral("Client=\"") + clientName() + QStringLiteral("\", Device=\"") + id.deviceName
        + QStringLiteral("\", DeviceId=\"") + id.deviceId + QStringLiteral("\", Version=\"") + id.version
        + QStringLiteral("\"");
}

}   // namespace

QueryParameters embyIdentification(const ClientIdentity &id, const QString &language,
                                   const std::optional<QString> &token)
{
    QueryParameters params{
        {QStringLiteral("X-Emby-Authorization"), QStringLiteral("Emby ") + identificationFields(id)},
        {QStringLiteral("X-Emby-Client"), clientName()},
        {QStringLiteral("X-Emby-Device-Name"), id.deviceName},
        {QStringLiteral("X-Emby-Device-Id"), id.deviceId},
        {QStringLiteral("X-Emby-Client-Version"), id.version},
        {QStringLiteral("X-Emby-Language"), language},
    };
    // No token leaves the entry out, while an empty one is still sent, with an empty value.
    if (token)
        params.append({QStringLiteral("X-Emby-Token"), *token});
    return params;
}

QString jellyfinAuthorization(const ClientIdentity &id, const std::optional<QString> &token)
{
    QString text = QStringLiteral("MediaBrowser ") + identificationFields(id);
    // Here the token joins the same text as a last field instead of being a separate entry.
    if (token)
        text += QStringLiteral(", Token=\"") + *token + QStringLiteral("\"");
    return text;
}

}   // namespace server_dialect
