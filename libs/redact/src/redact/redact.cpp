#include "redact/redact.h"

#include <QList>
#include <QRegularExpression>

namespace redact {

namespace {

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
            // key=value in a query or form text, key and "=" plain or percent-encoded; the value ends
            // at the next separator of an address, a quoted text or markup.
            {QRegularExpression(QStringLiteral(
                                    R"rx(((?:X(?:-|%2D)(?:Emby|MediaBrowser)(?:-|%2D)Token|api_key|ApiKey|access_token)(?:=|%3D))[^&\s"'#<>]+)rx"),
                                ci),
             {}},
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
