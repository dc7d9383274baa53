#include "mpvlogredaction.h"

#include <QList>
#include <QRegularExpression>

namespace mpvlog {

namespace {

constexpr const char *kMask = "***";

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
            // Query values; the value ends at the next separator of an address or a quoted text.
            {QRegularExpression(QStringLiteral(R"(((?:api_key|apikey|x-emby-token|x%2demby%2dtoken)(?:=|%3D))[^&\s"'#<>,;]+)"), ci),
             QStringLiteral("\\1") + mask},
            // Header form "X-Emby-Token: value".
            {QRegularExpression(QStringLiteral(R"((X-Emby-Token\s*:\s*)[^\s,;'"]+)"), ci), QStringLiteral("\\1") + mask},
            // Token="..." inside an authorisation header, plain, escaped or percent-encoded.
            {QRegularExpression(QStringLiteral(R"((Token\s*=\s*\\?")[^"\\]*)"), ci), QStringLiteral("\\1") + mask},
            {QRegularExpression(QStringLiteral(R"((Token(?:=|%3D)%22)(?:(?!%22)[^&\s])*)"), ci), QStringLiteral("\\1") + mask},
            // Basic and Bearer credentials of an Authorization header.
            {QRegularExpression(QStringLiteral(R"((Authorization\s*:\s*(?:Basic|Bearer)\s+)[^\s,;'"]+)"), ci), QStringLiteral("\\1") + mask},
            // user:password@host of proxy and stream addresses.
            {QRegularExpression(QStringLiteral(R"((://[^/\s:@'"]*:)[^@\s/'"]+@)")), QStringLiteral("\\1") + mask + QStringLiteral("@")},
        };
    }();
    return list;
}

} // namespace

QString redact(const QString &text)
{
    if (text.isEmpty())
        return text;
    QString out = text;
    for (const Rule &rule : rules())
        out.replace(rule.rx, rule.replacement);
    return out;
}

} // namespace mpvlog
