#pragma once
// Redirects: which answers are followed, and what never crosses to another origin.
//
// Only 307 and 308 are followed: they keep the method and the body, whereas 301, 302 and 303 turn a
// POST (a playback report, a playback-information request) into a GET the server never asked for.
// A redirect to another origin (scheme, host or port) carries no credential of the media server:
// the token query items and the authorisation headers stay behind, and a request whose body holds
// a password or a key (a login, a change of password, a token exchange) is not sent there at all.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace httprules {

// Redirects followed for one request at most; the answer after that is an error.
inline constexpr int kMaxRedirects = 10;

// 307 or 308.
bool isFollowedRedirect(int status);

// The absolute address a Location header names, resolved against the address that answered.
QUrl redirectTarget(const QUrl &from, const QString &location);

// An http or https address with a host: the only kind a redirect is followed to (never a file).
bool isWebAddress(const QUrl &address);

// True when scheme, host or port differ (a port left out is the scheme's default one).
bool isCrossOrigin(const QUrl &from, const QUrl &to);

// Query items that carry an access token: redact::credentialItemNames(), in any case, the name
// percent-decoded.
bool isCredentialQueryKey(const QString &key);
const QStringList &credentialQueryKeys();

// Headers that carry credentials ("Authorization", "X-Emby-Token", "X-MediaBrowser-Token",
// "X-Emby-Authorization", "Cookie", "Proxy-Authorization", any case).
bool isCredentialHeader(const QString &name);

// The address without its credentials: every credential item of its query removed, also from a
// fragment that holds items (the order of the others and their separators kept: the one rule of
// redact::withoutCredentialItems, "&", ";" and "?"), and the password of its user information.
QUrl withoutCredentials(const QUrl &address);

// Keys of a request body that hold a password or a key: "Password", "Pw", "CurrentPw", "NewPw",
// "client_secret", "refresh_token", "access_token", "AccessToken" and the credential query keys
// (any case).
bool isCredentialBodyKey(const QString &key);

// True when `body` holds a credential: a JSON body with such a key at any depth, or a form body
// ("a=1&b=2") with such a key.
bool bodyCarriesCredentials(const QByteArray &body);

// What the caller of a request with credentials in its body is told when the answer redirects it
// to another origin (`target`, shown without user information, query and fragment).
QString credentialsNotRedirectedText(const QUrl &target);

}   // namespace httprules
