#pragma once
// Regular expressions with the semantics the application's patterns are written for
// (JavaScript-style, as users and the server-side tools write them), on top of QRegularExpression.
//
// Differences from plain QRegularExpression that this layer removes:
// - `$` matches only at the very end of the text, never before a final line feed (outside the
//   multi-line mode);
// - `\s` matches Unicode white space (U+00A0, U+3000, ...), while `\d`, `\w` and `\b` stay ASCII;
// - `[^]` matches any character, `[]` none, `\uXXXX` is a UTF-16 code unit, `\0` the NUL character.

#include <QRegularExpression>
#include <QString>
#include <QStringView>

class RegExp
{
public:
    struct Options
    {
        bool caseSensitive = true;
        bool multiLine = false;   // `^` and `$` also at line breaks
        bool dotAll = false;      // `.` also matches line breaks
    };

    RegExp() = default;
    explicit RegExp(QStringView pattern)
        : RegExp(pattern, Options{}) {}
    RegExp(QStringView pattern, Options options);

    // A pattern written by a user: case-insensitive; an invalid pattern is kept and matches nothing.
    static RegExp userPattern(QStringView pattern);

    bool isValid() const { return _re.isValid(); }
    QString errorString() const { return _re.errorString(); }
    QString pattern() const { return _pattern; }

    // True when the pattern matches somewhere in `subject` (JavaScript's test()). False for an
    // invalid pattern.
    bool hasMatch(const QString &subject) const;
    // True when a match starts at the beginning of `subject` (anything may follow it).
    bool matchesAtStart(const QString &subject) const;
    QRegularExpressionMatch match(const QString &subject, qsizetype offset = 0) const;
    QRegularExpressionMatchIterator globalMatch(const QString &subject) const;
    // Every match replaced by `replacement`, taken literally. An invalid pattern leaves the text.
    QString replaceAll(const QString &subject, const QString &replacement) const;

    const QRegularExpression &regularExpression() const { return _re; }

    // The PCRE form of a JavaScript-style pattern (exposed for tests).
    static QString translate(QStringView pattern, bool multiLine);

private:
    QString _pattern;
    QRegularExpression _re;
};
