/*
 * Holds the process-wide language choice, turns locale or catalogue names into a language, and
 * fills named placeholders in texts. Only the choice is shared state. languageOfName reports what
 * a name stands for without setting it, so a caller passes the result to setLanguage itself.
 */
#include "failuretexts/language.h"

#include <QStringList>

#include <atomic>

namespace failuretexts {

namespace {

// Read on any thread (texts are made where a request fails), set on the UI thread.
std::atomic<Language> g_language{Language::english};

}   // namespace

void setLanguage(Language language)
{
    // Relaxed order is enough: the value stands alone, and no other data is published with it.
    g_language.store(language, std::memory_order_relaxed);
}

Language language()
{
    return g_language.load(std::memory_order_relaxed);
}

std::optional<Language> languageOfName(QStringView name)
{
    QString normal = name.toString();
    normal.replace(QLatin1Char('-'), QLatin1Char('_'));
    // Skipping empty parts makes "" or "_" yield no parts, which the next check needs before
    // first() is called.
    const QStringList parts = normal.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    const QString language = parts.first().toLower();
    if (language == QLatin1String("en"))
        return Language::english;
    if (language != QLatin1String("zh"))
        return std::nullopt;
    // An explicit script decides; without one the country: the mainland and Singapore write
    // simplified characters.
    for (const QString &part : parts.mid(1)) {
        const QString p = part.toLower();
        if (p == QLatin1String("hans"))
            return Language::simplifiedChinese;
        if (p == QLatin1String("hant"))
            return Language::traditionalChinese;
    }
    // Reached only when no part named a script: "zh_Hant_CN" has already returned above, so its CN
    // is never looked at.
    for (const QString &part : parts.mid(1)) {
        const QString p = part.toUpper();
        if (p == QLatin1String("CN") || p == QLatin1String("SG"))
            return Language::simplifiedChinese;
    }
    return Language::traditionalChinese;
}

QString fill(const QString &text, std::initializer_list<std::pair<QStringView, QString>> values)
{
    // Single pass: values go straight to `out` while the search moves on in `text`, so braces
    // inside a value stay literal. An unknown name keeps its braces, and an unclosed "{" ends the
    // loop with the rest copied as it is.
    QString out;
    out.reserve(text.size() + 32);
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), from);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char('}'), open);
        if (close < 0)
            break;
        out += QStringView(text).mid(from, open - from);
        const QStringView name = QStringView(text).mid(open + 1, close - open - 1);
        bool found = false;
        for (const auto &[placeholder, value] : values) {
            if (placeholder == name) {
                out += value;
                found = true;
                break;
            }
        }
        if (!found)
            out += QStringView(text).mid(open, close - open + 1);
        from = close + 1;
    }
    out += QStringView(text).mid(from);
    return out;
}

}   // namespace failuretexts
