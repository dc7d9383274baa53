#pragma once
// Header values that cannot be sent. A line break inside a value ends the header line early and
// starts another header of the sender's choosing ("Mozilla\r\nX-Other: 1"); Qt writes raw header
// values as they are, so every client checks them before a request leaves.

#include <QByteArray>
#include <QString>

namespace httprules {

// Why the header cannot be sent as given, or an empty text when it can: its name must be a
// non-empty token (letters, digits and !#$%&'*+-.^_`|~), and its value may hold no control character
// but the tab (no CR, no LF, no NUL).
QString headerFault(const QByteArray &name, const QByteArray &value);

}   // namespace httprules
