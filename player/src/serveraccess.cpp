/*
 * Turns the app's start-up record into one set of server address, identity and token, and builds
 * the addresses, queries and headers of server calls from it. fromPlaybackData() settles each
 * value once, taking the first source that is not empty, and the ServerApi methods then only read
 * the result. The dialect decides two things here: the path prefix and the name of the query key
 * that carries the token.
 */
#include "serveraccess.h"
#include "httprules/addressvalues.h"

#include <QRegularExpression>

namespace {

// The order of the keys is their priority. An item that is present but empty is passed over like a
// missing one.
QString firstText(const QVariantMap &map, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QString value = map.value(QString::fromLatin1(key)).toString();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// A field="value" of a MediaBrowser / Emby authorisation header.
QString headerField(const QString &authorization, const QString &name)
{
    // The name must follow the start, a space or a comma, and be followed by "=". With
    // DeviceId="7" in the header, a search for Device therefore finds nothing, while DeviceId
    // gives 7.
    const QRegularExpression rx(QStringLiteral(R"rx((?:^|[\s,])%1\s*=\s*"([^"]*)")rx").arg(QRegularExpression::escape(name)));
    const QRegularExpressionMatch m = rx.match(authorization);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString orElse(const QString &value, const QString &fallback)
{
    return value.isEmpty() ? fallback : value;
}

}   // namespace

ServerAccess ServerAccess::fromPlaybackData(const QtPlaybackData &data)
{
    ServerAccess a;
    a.baseUrl = data.embyServerUrl;
    a.dialect = data.isJellyfin ? ServerDialect::Jellyfin : ServerDialect::Emby;
    a.authorization = data.authorization;
    a.userAgent = data.userAgent;
    a.queryParameters = data.queryParameters;
    const QVariantMap &q = data.queryParameters;
    const QString &auth = data.authorization;
    a.token = orElse(data.accessToken, orElse(firstText(q, {"X-Emby-Token", "api_key", "ApiKey"}), headerField(auth, QStringLiteral("Token"))));
    // The header is not searched for the user, so the id stays empty when both the record and the
    // query lack it.
    a.userId = orElse(data.embyUserId, firstText(q, {"UserId"}));
    a.deviceId = orElse(data.deviceId, orElse(firstText(q, {"X-Emby-Device-Id"}), headerField(auth, QStringLiteral("DeviceId"))));
    a.deviceName = orElse(firstText(q, {"X-Emby-Device-Name"}), headerField(auth, QStringLiteral("Device")));
    a.client = orElse(firstText(q, {"X-Emby-Client"}), headerField(auth, QStringLiteral("Client")));
    a.version = orElse(firstText(q, {"X-Emby-Client-Version"}), headerField(auth, QStringLiteral("Version")));
    return a;
}

ServerAccess ServerAccess::fromJson(const QJsonObject &playbackData)
{
    return fromPlaybackData(QtPlaybackData::fromJson(playbackData));
}

QString ServerApi::apiPrefix() const
{
    return isJellyfin() ? QString() : QStringLiteral("/emby");
}

QString ServerApi::apiPath(const QString &route) const
{
    return apiPrefix() + route;
}

// The parts are joined as they are, so the route has to bring its own leading "/".
QString ServerApi::apiUrl(const QString &route) const
{
    return _access.baseUrl + apiPath(route);
}

QString ServerApi::rootUrl(const QString &route) const
{
    return _access.baseUrl + route;
}

QString ServerApi::tokenQueryKey() const
{
    return isJellyfin() ? QStringLiteral("ApiKey") : QStringLiteral("api_key");
}

QVariantMap ServerApi::query(const QVariantMap &callKeys) const
{
    QVariantMap query = _access.queryParameters;
    if (isJellyfin()) {
        // An "ApiKey" already there wins, then "X-Emby-Token", then "api_key"; the old names are
        // removed either way. For example, X-Emby-Token=a with api_key=b leaves only ApiKey=a.
        for (const QString &key : {QStringLiteral("X-Emby-Token"), QStringLiteral("api_key")}) {
            if (query.contains(key)) {
                const QVariant token = query.take(key);
                if (!query.contains(QStringLiteral("ApiKey")))
                    query.insert(QStringLiteral("ApiKey"), token);
            }
        }
    }
    // Set last, so that a call's own key replaces a start-up item of the same name.
    for (auto it = callKeys.constBegin(); it != callKeys.constEnd(); ++it)
        query.insert(it.key(), it.value());
    return query;
}

QVariantMap ServerApi::headers() const
{
    return {{QStringLiteral("Authorization"), _access.authorization}};
}

QString ServerApi::serverStreamUrl(const QString &serverPath) const
{
    return apiUrl(serverPath);
}

// Unlike serverStreamUrl(), this leaves out the "/emby" prefix on both dialects. The token key's
// name is an argument too (%5, with its value in %6).
QString ServerApi::staticStreamUrl(const QString &itemId, const QString &container, const QString &sourceId,
                                   const QString &eTag) const
{
    return _access.baseUrl
        + httprules::addressWith(QStringLiteral("/Videos/%1/stream.%2?Static=true&mediaSourceId=%3&deviceId=%4&%5=%6&Tag=%7"),
                                 itemId, container, sourceId, _access.deviceId, tokenQueryKey(), _access.token, eTag);
}
