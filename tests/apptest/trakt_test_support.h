/*
 * Lets a login run against a local server. useService points the client's options at that server,
 * with the site's pages under /site, and serveLogin installs the token and settings answers. The
 * access token links the two: the user name goes to a caller that presents the token handed out
 * for the expected code. stateOf and canonical help to compare what was sent.
 */
#pragma once
// A fake Trakt service on loopback and the client set up to use it.

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include "fakehttpserver.h"
#include "common/network/network_context.h"
#include "common/trakt/trakt_options.h"
#include "utils/json.h"

namespace trakt_test {

inline const QString clientId = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
inline const QString clientSecret = QStringLiteral("fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210");

inline void useService(const FakeHttpServer &server)
{
    network_context::setIdentity({QStringLiteral("TestPC"), QStringLiteral("device-42"), QStringLiteral("1.2.3"),
                                  QStringLiteral("lab-9")});
    const QString base = server.baseUrl().toString();
    TraktOptions::setCurrent({clientId, clientSecret, base, base + QStringLiteral("/site")});
}

// Times are in seconds. The default life of 7776000 is 90 days (90 * 86400), so a `createdAt`
// 7776001 before now describes a token that ran out a second ago.
inline QByteArray tokenJson(const QString &access, const QString &refresh, qint64 createdAt, qint64 expiresIn = 7776000)
{
    return QStringLiteral(R"({"access_token":"%1","token_type":"bearer","expires_in":%2,"refresh_token":"%3","scope":"public","created_at":%4})")
        .arg(access)
        .arg(expiresIn)
        .arg(refresh)
        .arg(createdAt)
        .toUtf8();
}

// The service's answers of a login: a token for `code`, the user's settings for that token.
inline void serveLogin(FakeHttpServer &server, const QString &code, const QString &access, const QString &user)
{
    server.on("POST", QStringLiteral("/oauth/token"), [code, access](const FakeRequest &r) {
        const QJsonObject body = r.jsonObject();
        // Both fields must match, so a request with another grant type, a refresh for one, gets
        // the 401 too.
        if (body.value("grant_type").toString() != QLatin1String("authorization_code")
            || body.value("code").toString() != code)
            return FakeResponse::json(R"({"error":"invalid_grant"})", 401);
        // A test can foretell the refresh token: access "a1" comes with "refresh-of-a1". The
        // creation time is that of the request, not of serveLogin.
        return FakeResponse::json(tokenJson(access, QStringLiteral("refresh-of-") + access,
                                            QDateTime::currentSecsSinceEpoch()));
    });
    server.on("GET", QStringLiteral("/users/settings"), [access, user](const FakeRequest &r) {
        if (r.header("Authorization") != "Bearer " + access.toUtf8())
            return FakeResponse::json(R"({"error":"unauthorized"})", 401);
        return FakeResponse::json(QStringLiteral(R"({"user":{"username":"%1","private":false},"account":{"timezone":"UTC"}})")
                                      .arg(user)
                                      .toUtf8());
    });
}

// The `state` query value of an authorisation page address.
inline QString stateOf(const QUrl &authorizeUrl)
{
    // Percent escapes are undone: "a%3Db" comes back as "a=b".
    return QUrlQuery(authorizeUrl).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
}

// A request body as compact JSON with its key order kept.
inline QByteArray canonical(const QByteArray &jsonText)
{
    return json::dump(json::parse(jsonText));
}

}   // namespace trakt_test
