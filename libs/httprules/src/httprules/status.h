#pragma once
// What the status of an answer and its body say to a reader: the standard phrase of a status, and
// whether a body is a web page (an error page of a proxy, a login portal) rather than a message.

#include <QString>

namespace httprules {

// The standard reason phrase of an HTTP status ("Not Found"); "Status <n>" for one without.
QString reasonPhrase(int status);

// Whether an answer's text is a web page: its content type says HTML, or the text begins as a page
// does.
bool looksLikeHtml(const QString &text, const QString &contentType = {});

}   // namespace httprules
