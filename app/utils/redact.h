#pragma once
// Removes secrets from texts that may reach a log line, an error text or a toast.
//
// Qt's own error texts embed the whole request address, query included, so every text built
// from a transport failure passes through here before anybody sees it.

#include <QString>

namespace redact {

// The text that stands in for a removed secret.
inline constexpr const char *kMask = "<redacted>";

// Masks access tokens and passwords wherever they occur in `text`:
//  - query or form values of X-Emby-Token, api_key and ApiKey (any case);
//  - header lines "X-Emby-Token: ..." and "Authorization: Bearer ...", and any "Bearer <token>";
//  - Token="..." inside authorisation headers (also percent-encoded);
//  - "AccessToken", "access_token" and "refresh_token" values in JSON texts;
//  - the password of user:password@host in addresses.
QString secrets(const QString &text);

} // namespace redact
