#pragma once
// Checks of addresses typed by the user.

#include <QString>

namespace RegUtil {

// The whole text is an http, https, ftp or rtsp address (scheme in any letter case): the scheme,
// "://", then at least one character and no white space up to the end.
bool isUrl(const QString &text);

// The text begins with an address of any scheme: a letter, then letters, digits, "+", "-" or ".",
// then "://" and at least one character that is not white space. Anything may follow.
bool isWebDAVUrl(const QString &text);

}   // namespace RegUtil
