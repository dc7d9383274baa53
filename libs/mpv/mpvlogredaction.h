#pragma once
// Masks credentials in texts that libmpv logs.
//
// At debug level libmpv reports every stream address it opens (with the server's access token in
// the query) and the options it was given (proxy passwords, authorisation headers). Its lines go to
// the program's log and to the optional log file only after passing through here.

#include <QString>

namespace mpvlog {

// Masks the values of api_key=, ApiKey=, X-Emby-Token= (any case, also percent-encoded keys),
// Token="..." of authorisation headers, Basic and Bearer credentials, and the password of
// user:password@host.
QString redact(const QString &text);

} // namespace mpvlog
