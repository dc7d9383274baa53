#pragma once
// Masks credentials in texts that libmpv logs.
//
// At debug level libmpv reports every stream address it opens (with the server's access token in
// the query) and the options it was given (proxy passwords, authorisation headers). Its lines go to
// the program's log and to the optional log file only after passing through here.

#include <QString>

namespace mpvlog {

// The shared masking rules (redact::secrets) with the log's stand-in "***".
QString redact(const QString &text);

}   // namespace mpvlog
