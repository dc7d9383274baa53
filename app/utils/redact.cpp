#include "utils/redact.h"

#include <QRegularExpression>

namespace redact {

namespace {

struct Rule
{
    QRegularExpression rx;
    QString replacement;
};

const QList<Rule> &rules()
{
    static const QList<Rule> list = [] {
        const auto ci = QRegularExpression::CaseInsensitiveOption;
        const QString mask = QString::fromLatin1(kMask);
        return QList<Rule>{
            // key=value in a query or form text; the value ends at the next separator.
            {QRegularExpression(QStringLiteral(R"rx(((?:X-Emby-Token|X%2DEmby%2DToken|api_key|ApiKey)=)[^&\s"'#<>]+)rx"), ci),
             QStringLiteral("\\1") + mask},
            // Header form "X-Emby-Token: value".
            {QRegularExpression(QStringLiteral(R"rx((X-Emby-Token\s*:\s*)[^\s,;]+)rx"), ci), QStringLiteral("\\1") + mask},
            // Token="..." of the MediaBrowser / Emby authorisation texts, plain or percent-encoded.
            {QRegularExpression(QStringLiteral(R"rx((Token\s*=\s*\\?")[^"\\]*)rx"), ci), QStringLiteral("\\1") + mask},
            {QRegularExpression(QStringLiteral(R"rx((Token(?:=|%3D)%22)(?:(?!%22)[^&\s])*)rx"), ci), QStringLiteral("\\1") + mask},
            // Bearer tokens (Trakt).
            {QRegularExpression(QStringLiteral(R"rx((Bearer\s+)[A-Za-z0-9._~+/=-]+)rx"), ci), QStringLiteral("\\1") + mask},
            // Login results and OAuth answers shown as JSON.
            {QRegularExpression(QStringLiteral(R"rx(("(?:AccessToken|access_token|refresh_token)"\s*:\s*")[^"]*)rx"), ci),
             QStringLiteral("\\1") + mask},
            // user:password@host
            {QRegularExpression(QStringLiteral(R"rx((://[^/\s:@]*:)[^@\s/]+@)rx")), QStringLiteral("\\1") + mask + QStringLiteral("@")},
        };
    }();
    return list;
}

} // namespace

QString secrets(const QString &text)
{
    if (text.isEmpty())
        return text;
    QString out = text;
    for (const Rule &rule : rules())
        out.replace(rule.rx, rule.replacement);
    return out;
}

} // namespace redact
