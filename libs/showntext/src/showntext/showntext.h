#pragma once
// What of a text from outside (a server's answer, a line another program wrote) is shown to the
// user. Such a text may hold characters that steer how text is drawn rather than being text: a
// right-to-left override (U+202E) shown as it is would reverse everything after it ("...edirrevo"),
// so that the text reads as something it does not say, and invisible characters hide what is there
// or split a word that the masking of secrets looks for. They are dropped, never obeyed.

#include <QString>

namespace showntext {

// `text` without:
//  - the controls of bidirectional text: the marks (U+200E, U+200F, U+061C), the embeddings and
//    overrides (U+202A to U+202E) and the isolates (U+2066 to U+2069);
//  - every other formatting character (Unicode's class Cf: zero-width space U+200B, word joiner
//    U+2060, byte order mark U+FEFF, soft hyphen, the tag characters, ...), except the joiners
//    U+200C and U+200D that some scripts and emoji are written with;
//  - the control characters but the tab and the line feed; the other ends of lines (CR LF, CR,
//    U+0085, the line and paragraph separators U+2028 and U+2029, vertical tab, form feed)
//    become line feeds, so that a rule counting lines counts every line the text is drawn on.
// What is left is drawn by Unicode's own rules for text of both directions, letter by letter as
// written.
QString plain(const QString &text);

}   // namespace showntext
