#include "redact/redact.h"

#include <QList>
#include <QRegularExpression>
#include <QUrl>

namespace redact {

const QStringList &credentialItemNames()
{
    static const QStringList names{QStringLiteral("X-Emby-Token"), QStringLiteral("X-MediaBrowser-Token"),
                                   QStringLiteral("api_key"), QStringLiteral("ApiKey"),
                                   QStringLiteral("access_token")};
    return names;
}

bool isCredentialItemName(const QString &name)
{
    const QString decoded = QUrl::fromPercentEncoding(name.toUtf8());
    return credentialItemNames().contains(decoded, Qt::CaseInsensitive);
}

bool isItemSeparator(QChar c)
{
    return c == QLatin1Char('&') || c == QLatin1Char(';') || c == QLatin1Char('?');
}

QString withoutCredentialItems(const QString &encoded)
{
    struct Item
    {
        QStringView text;
        QChar separatorBefore;   // null for the first
    };
    QList<Item> items;
    qsizetype start = 0;
    QChar before;
    for (qsizetype i = 0; i <= encoded.size(); ++i) {
        if (i < encoded.size() && !isItemSeparator(encoded.at(i)))
            continue;
        items.append({QStringView(encoded).mid(start, i - start), before});
        if (i < encoded.size())
            before = encoded.at(i);
        start = i + 1;
    }
    QString out;
    bool any = false;
    QChar pending;   // the separator the next kept item is written after
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item &item = items.at(i);
        // The name as a server reads it: decoded, up to the first "=" (which may be encoded too).
        const QString name = QUrl::fromPercentEncoding(item.text.toUtf8()).section(QLatin1Char('='), 0, 0);
        const QChar separatorAfter = i + 1 < items.size() ? items.at(i + 1).separatorBefore : QChar();
        // Dropped with the separator after it: the one before it then goes before the next one
        // kept (and with nothing kept after it, it goes too).
        if (credentialItemNames().contains(name, Qt::CaseInsensitive))
            continue;
        if (any && !pending.isNull())
            out += pending;
        out += item.text;
        any = true;
        pending = separatorAfter;
    }
    return any ? out : QString();
}

namespace {

// A name of `credentialItemNames()` as a pattern: each character as it is or percent-encoded
// (a letter in either case: the pattern is matched without regard to case).
QString encodedNamePattern(const QString &name)
{
    QString pattern;
    for (const QChar c : name) {
        QStringList codes{QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))};
        if (c.isLetter()) {
            codes = {QStringLiteral("%%1").arg(c.toLower().unicode(), 2, 16, QLatin1Char('0')),
                     QStringLiteral("%%1").arg(c.toUpper().unicode(), 2, 16, QLatin1Char('0'))};
        }
        pattern += QStringLiteral("(?:") + QRegularExpression::escape(QString(c)) + QLatin1Char('|')
            + codes.join(QLatin1Char('|')) + QLatin1Char(')');
    }
    return pattern;
}

QString credentialItemPattern()
{
    QStringList names;
    for (const QString &name : credentialItemNames())
        names << encodedNamePattern(name);
    // key=value, key and "=" plain or percent-encoded; the value ends at the next separator of
    // items, a space, a quoted text or markup, or a fragment.
    return QStringLiteral("((?:") + names.join(QLatin1Char('|')) + QStringLiteral(R"rx()(?:=|%3D))[^&;?\s"'#<>]+)rx");
}

// A rule keeps its first capture and puts the mask in place of what follows it; `tail` is put
// back after the mask (the "@" of user:password@host).
struct Rule
{
    QRegularExpression rx;
    QString tail;
};

const QList<Rule> &rules()
{
    static const QList<Rule> list = [] {
        const auto ci = QRegularExpression::CaseInsensitiveOption;
        return QList<Rule>{
            // The credential items of an address or a form text.
            {QRegularExpression(credentialItemPattern(), ci), {}},
            // Header form "X-Emby-Token: value".
            {QRegularExpression(QStringLiteral(R"rx((X-Emby-Token\s*:\s*)[^\s,;]+)rx"), ci), {}},
            // Token="..." of the MediaBrowser / Emby authorisation texts: plain, escaped inside JSON,
            // or percent-encoded.
            {QRegularExpression(QStringLiteral(R"rx((Token\s*(?:=|%3D)\s*\\?")[^"\\]*)rx"), ci), {}},
            {QRegularExpression(QStringLiteral(R"rx((Token(?:=|%3D)%22)(?:(?!%22)[^&\s])*)rx"), ci), {}},
            // Basic and Bearer credentials of an Authorization header.
            {QRegularExpression(QStringLiteral(R"rx((Authorization\s*:\s*(?:Basic|Bearer)\s+)[^\s,;'"]+)rx"), ci), {}},
            // Bearer tokens anywhere (Trakt).
            {QRegularExpression(QStringLiteral(R"rx((Bearer\s+)[A-Za-z0-9._~+/=-]+)rx"), ci), {}},
            // Login results and OAuth answers shown as JSON.
            {QRegularExpression(QStringLiteral(R"rx(("(?:AccessToken|access_token|refresh_token)"\s*:\s*")[^"]*)rx"), ci), {}},
            // user:password@host of proxy and stream addresses.
            {QRegularExpression(QStringLiteral(R"rx((://[^/\s:@]*:)[^@\s/]+@)rx")), QStringLiteral("@")},
        };
    }();
    return list;
}

}   // namespace

QString secrets(const QString &text, const QString &mask)
{
    if (text.isEmpty())
        return text;
    QString out = text;
    for (const Rule &rule : rules()) {
        // The mask is put in literally: a "\1" or "$" inside it must not act as a back-reference.
        QString replaced;
        qsizetype last = 0;
        bool found = false;
        auto it = rule.rx.globalMatch(out);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            replaced += QStringView(out).mid(last, m.capturedStart(1) - last);
            replaced += m.captured(1);
            replaced += mask;
            replaced += rule.tail;
            last = m.capturedEnd(0);
            found = true;
        }
        if (!found)
            continue;
        replaced += QStringView(out).mid(last);
        out = replaced;
    }
    return out;
}

QString secrets(const QString &text)
{
    return secrets(text, QString::fromLatin1(kMask));
}

}   // namespace redact
