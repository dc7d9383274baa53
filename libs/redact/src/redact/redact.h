#pragma once
// Removes secrets from texts that may reach a log line, an error text or a toast.
//
// Qt's own error texts embed the whole request address, query included, and libmpv's debug lines
// carry the stream address and the proxy setting, so every such text passes through here before
// anybody sees it. The program and the player share these rules; only the stand-in text differs.

#include <QString>
#include <QStringList>

namespace redact {

// The one rule of the access tokens an address carries, for masking texts here and for the
// addresses handed to another program (httprules::withoutCredentials):
//  - the names of the items that carry a token: "X-Emby-Token", "X-MediaBrowser-Token",
//    "api_key", "ApiKey" and "access_token", matched in any case after percent-decoding (a
//    server reads "api%5Fkey" as "api_key");
//  - the separators of items that servers read in a query: "&" and ";", and "?" (a second "?",
//    or the query inside a fragment, when an address's "#" was not encoded and the rest of its
//    path and its query lie behind it).
const QStringList &credentialItemNames();
bool isCredentialItemName(const QString &name);
bool isItemSeparator(QChar c);

// The items of an address's query or fragment, as written (percent-encoded), without those that
// carry a token; each goes with the separator after it (the last with the one before it), so
// that the others keep their order and what separates them. Null when nothing is left.
QString withoutCredentialItems(const QString &encoded);

// The text that stands in for a removed secret in the program's messages.
inline constexpr const char *kMask = "<redacted>";
// The shorter stand-in of the player's and libmpv's log lines.
inline constexpr const char *kLogMask = "***";

// Masks access tokens and passwords wherever they occur in `text`:
//  - query or form values of the credential items above (any case; any character of the name
//    and the "=" may be percent-encoded; the value ends at a separator, a space, a quotation
//    mark, "#", "<" or ">");
//  - header lines "X-Emby-Token: ...", "Authorization: Basic ..." and any "Bearer <token>";
//  - Token="..." inside authorisation headers (plain, escaped or percent-encoded);
//  - "AccessToken", "access_token" and "refresh_token" values in JSON texts;
//  - the password of user:password@host in addresses (proxies, streams).
// The secrets are replaced by `mask`; the one-argument form uses kMask.
QString secrets(const QString &text, const QString &mask);
QString secrets(const QString &text);

}   // namespace redact
