#pragma once
// Removes secrets from texts that may reach a log line, an error text or a toast.
//
// Qt's own error texts embed the whole request address, query included, and libmpv's debug lines
// carry the stream address and the proxy setting, so every such text passes through here before
// anybody sees it. The program and the player share these rules; only the stand-in text differs.

#include <QString>

namespace redact {

// The text that stands in for a removed secret in the program's messages.
inline constexpr const char *kMask = "<redacted>";
// The shorter stand-in of the player's and libmpv's log lines.
inline constexpr const char *kLogMask = "***";

// Masks access tokens and passwords wherever they occur in `text`:
//  - query or form values of X-Emby-Token, X-MediaBrowser-Token, api_key, ApiKey and
//    access_token (any case; the key and "=" may be percent-encoded);
//  - header lines "X-Emby-Token: ...", "Authorization: Basic ..." and any "Bearer <token>";
//  - Token="..." inside authorisation headers (plain, escaped or percent-encoded);
//  - "AccessToken", "access_token" and "refresh_token" values in JSON texts;
//  - the password of user:password@host in addresses (proxies, streams).
// The secrets are replaced by `mask`; the one-argument form uses kMask.
QString secrets(const QString &text, const QString &mask);
QString secrets(const QString &text);

}   // namespace redact
