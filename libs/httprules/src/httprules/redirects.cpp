#include "httprules/redirects.h"

#include "failuretexts/texts.h"
#include "redact/redact.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace httprules {

bool isFollowedRedirect(int status)
{
    return status == 307 || status == 308;
}

QUrl redirectTarget(const QUrl &from, const QString &location)
{
    return from.resolved(QUrl(location, QUrl::TolerantMode));
}

bool isWebAddress(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    return address.isValid() && !address.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool isCrossOrigin(const QUrl &from, const QUrl &to)
{
    const auto port = [](const QUrl &u) {
        return u.port(u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    return from.scheme().compare(to.scheme(), Qt::CaseInsensitive) != 0
        || from.host().compare(to.host(), Qt::CaseInsensitive) != 0 || port(from) != port(to);
}

const QStringList &credentialQueryKeys()
{
    return redact::credentialItemNames();
}

bool isCredentialQueryKey(const QString &key)
{
    return redact::isCredentialItemName(key);
}

bool isCredentialHeader(const QString &name)
{
    static const QStringList names{QStringLiteral("Authorization"), QStringLiteral("X-Emby-Token"),
                                   QStringLiteral("X-MediaBrowser-Token"), QStringLiteral("X-Emby-Authorization"),
                                   QStringLiteral("Cookie"), QStringLiteral("Proxy-Authorization")};
    return names.contains(name, Qt::CaseInsensitive);
}

QUrl withoutCredentials(const QUrl &address)
{
    QUrl out = address;
    // The password of "user:password@"; the user name alone says nothing that opens the server.
    if (out.password() != QString())
        out.setPassword(QString());
    // On the encoded text, so that the other items reach the server exactly as they were.
    if (out.hasQuery())
        out.setQuery(redact::withoutCredentialItems(address.query(QUrl::FullyEncoded)), QUrl::StrictMode);
    // A token that slipped behind a "#" (an id with a "#" in a path the server wrote unencoded:
    // the rest of the path and the query lie behind it) is never sent, but it is still written
    // wherever the address is.
    if (out.hasFragment() && address.fragment(QUrl::FullyEncoded).contains(QLatin1Char('='))) {
        const QString kept = redact::withoutCredentialItems(address.fragment(QUrl::FullyEncoded));
        out.setFragment(kept, QUrl::StrictMode);
    }
    return out;
}

bool isCredentialBodyKey(const QString &key)
{
    static const QStringList keys{QStringLiteral("Password"), QStringLiteral("Pw"),
                                  QStringLiteral("CurrentPw"), QStringLiteral("NewPw"),
                                  QStringLiteral("client_secret"), QStringLiteral("refresh_token"),
                                  QStringLiteral("access_token"), QStringLiteral("AccessToken")};
    return keys.contains(key, Qt::CaseInsensitive) || isCredentialQueryKey(key);
}

namespace {

bool jsonCarriesCredentials(const QJsonValue &value)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (isCredentialBodyKey(it.key()) || jsonCarriesCredentials(it.value()))
                return true;
        }
    } else if (value.isArray()) {
        for (const QJsonValue &element : value.toArray()) {
            if (jsonCarriesCredentials(element))
                return true;
        }
    }
    return false;
}

}   // namespace

bool bodyCarriesCredentials(const QByteArray &body)
{
    if (body.trimmed().isEmpty())
        return false;
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(body, &error);
    if (error.error == QJsonParseError::NoError)
        return json.isObject() ? jsonCarriesCredentials(json.object()) : jsonCarriesCredentials(json.array());
    for (const QByteArray &item : body.split('&')) {
        const QString key = QUrl::fromPercentEncoding(QByteArray(item.split('=').first()).replace('+', ' '));
        if (isCredentialBodyKey(key.trimmed()))
            return true;
    }
    return false;
}

QString credentialsNotRedirectedText(const QUrl &target)
{
    // The address without what may hold a secret: user information, query and fragment.
    const QString address = target.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    return failuretexts::credentialsNotRedirected(address);
}

}   // namespace httprules
