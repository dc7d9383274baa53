/*
 * Runs patterns written in JavaScript's syntax on Qt's PCRE-based engine. The constructor passes
 * the pattern through translate, which rewrites the constructs that the two read differently, and
 * compiles the result once with the matching options. The matching methods then work on that
 * compiled expression and leave the object unchanged. A pattern that does not compile throws
 * nothing: hasMatch and matchesAtStart answer false, and replaceAll returns its subject as it
 * came.
 */
#include "utils/reg_exp.h"

namespace {

// The ASCII sets are spelled out because the Unicode option set in the constructor would let \w,
// \d and \b take in letters and digits of other scripts.
const QString kWordClass = QStringLiteral("A-Za-z0-9_");
const QString kWordBoundary = QStringLiteral("(?:(?<=[A-Za-z0-9_])(?![A-Za-z0-9_])|(?<![A-Za-z0-9_])(?=[A-Za-z0-9_]))");
const QString kNotWordBoundary = QStringLiteral("(?:(?<=[A-Za-z0-9_])(?=[A-Za-z0-9_])|(?<![A-Za-z0-9_])(?![A-Za-z0-9_]))");

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

}   // namespace

// Walks the pattern once, with `inClass` telling whether the position is inside [...], where the
// same escape can need another form. What needs no change is copied as it stands.
QString RegExp::translate(QStringView p, bool multiLine)
{
    QString out;
    out.reserve(p.size() + 16);
    bool inClass = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == u'\\' && i + 1 < p.size()) {
            const QChar n = p[i + 1];
            ++i;
            switch (n.unicode()) {
            case 'd':
                // Inside a class only the bare range fits, as the brackets are already there:
                // [\d.] becomes [0-9.].
                out += inClass ? QStringLiteral("0-9") : QStringLiteral("[0-9]");
                continue;
            case 'D':
                out += inClass ? QStringLiteral("\\D") : QStringLiteral("[^0-9]");
                continue;
            case 'w':
                out += inClass ? kWordClass : u'[' + kWordClass + u']';
                continue;
            case 'W':
                out += inClass ? QStringLiteral("\\W") : QStringLiteral("[^") + kWordClass + u']';
                continue;
            case 'b':
                // Within a class \b means the backspace character, U+0008, and not a word
                // boundary.
                out += inClass ? QStringLiteral("\\x{8}") : kWordBoundary;
                continue;
            case 'B':
                out += inClass ? QStringLiteral("B") : kNotWordBoundary;
                continue;
            case 'u':
                if (i + 4 < p.size() && isHex(p[i + 1]) && isHex(p[i + 2]) && isHex(p[i + 3]) && isHex(p[i + 4])) {
                    out += QStringLiteral("\\x{");
                    out += p.mid(i + 1, 4);
                    out += u'}';
                    i += 4;
                } else {
                    out += u'u';
                }
                continue;
            case '0':
                // With no digit after it, \0 is the NUL character; the braces keep the code apart
                // from whatever follows.
                if (i + 1 >= p.size() || !p[i + 1].isDigit()) {
                    out += QStringLiteral("\\x{0}");
                    continue;
                }
                break;
            default:
                break;
            }
            // An escape is copied as a pair, so an escaped bracket neither opens nor closes a
            // class.
            out += c;
            out += n;
            continue;
        }
        // Only "]" matters here; a "$" in a class is an ordinary character and must not become \z.
        if (inClass) {
            if (c == u']')
                inClass = false;
            out += c;
            continue;
        }
        if (c == u'[') {
            if (p.mid(i, 3) == u"[^]") {
                // [^] excludes nothing and so matches any character, line breaks included.
                out += QStringLiteral("[\\s\\S]");
                i += 2;
                continue;
            }
            if (p.mid(i, 2) == u"[]") {
                // [] has no members and can never match, just like an empty negative lookahead.
                out += QStringLiteral("(?!)");
                i += 1;
                continue;
            }
            inClass = true;
            out += c;
            // A "]" right after "[" or "[^" closes the class in JavaScript (handled above), but
            // PCRE would take it as a literal: nothing else to do here.
            continue;
        }
        // Without multi-line mode, PCRE's "$" also matches before a final line break, so "abc$"
        // would accept "abc\n"; \z matches at the very end only.
        if (c == u'$' && !multiLine) {
            out += QStringLiteral("\\z");
            continue;
        }
        out += c;
    }
    return out;
}

RegExp::RegExp(QStringView pattern, Options options)
    : _pattern(pattern.toString())
{
    // This option also lets \s, which translate leaves alone, match Unicode spaces such as the
    // no-break space.
    QRegularExpression::PatternOptions opts = QRegularExpression::UseUnicodePropertiesOption;
    if (!options.caseSensitive)
        opts |= QRegularExpression::CaseInsensitiveOption;
    if (options.multiLine)
        opts |= QRegularExpression::MultilineOption;
    if (options.dotAll)
        opts |= QRegularExpression::DotMatchesEverythingOption;
    _re = QRegularExpression(translate(pattern, options.multiLine), opts);
}

RegExp RegExp::userPattern(QStringView pattern)
{
    Options o;
    o.caseSensitive = false;
    return RegExp(pattern, o);
}

bool RegExp::hasMatch(const QString &subject) const
{
    return _re.isValid() && _re.match(subject).hasMatch();
}

// Anchoring through the match option leaves the pattern as it is: "b" is not found in "ab", while
// hasMatch finds it.
bool RegExp::matchesAtStart(const QString &subject) const
{
    return _re.isValid()
        && _re.match(subject, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
               .hasMatch();
}

QRegularExpressionMatch RegExp::match(const QString &subject, qsizetype offset) const
{
    return _re.match(subject, offset);
}

QRegularExpressionMatchIterator RegExp::globalMatch(const QString &subject) const
{
    return _re.globalMatch(subject);
}

// The replacement goes in literally, with no group references expanded. `last` marks the end of
// the previous match, so the text between matches is kept: "a1b2" with \d and "#" gives "a#b#".
QString RegExp::replaceAll(const QString &subject, const QString &replacement) const
{
    if (!_re.isValid())
        return subject;
    QString out;
    qsizetype last = 0;
    auto it = _re.globalMatch(subject);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(subject).mid(last, m.capturedStart() - last);
        out += replacement;
        last = m.capturedEnd();
    }
    out += QStringView(subject).mid(last);
    return out;
}
