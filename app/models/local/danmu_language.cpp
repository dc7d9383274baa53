/*
 * Ties each conversion choice to its stored name, its label key and its translated text. The label
 * key has the name of the S accessor that getDisplayName calls, so original reads as "off" in both
 * and the pair must change together.
 */
#include "models/local/danmu_language.h"

#include "generated/l10n.h"

const EnumMeta &enumMeta(DanmuLanguage)
{
    static const EnumMeta meta{QStringLiteral("DanmuLanguage"), {QStringLiteral("original"), QStringLiteral("simplifiedChinese"), QStringLiteral("traditionalChinese")}};
    return meta;
}

QString labelKey(DanmuLanguage value)
{
    switch (value) {
    case DanmuLanguage::original:
        return QStringLiteral("off");
    case DanmuLanguage::simplifiedChinese:
        return QStringLiteral("chineseSimplified");
    case DanmuLanguage::traditionalChinese:
        return QStringLiteral("chineseTraditional");
    }
    // Reached only by a value outside the enum, which counts as original here.
    return QStringLiteral("off");
}

QString getDisplayName(DanmuLanguage value, const S &s)
{
    switch (value) {
    case DanmuLanguage::original:
        return s.off();
    case DanmuLanguage::simplifiedChinese:
        return s.chineseSimplified();
    case DanmuLanguage::traditionalChinese:
        return s.chineseTraditional();
    }
    // Unlike labelKey, a value outside the enum gives an empty text.
    return QString();
}

QString getDisplayName(DanmuLanguage value)
{
    return getDisplayName(value, S::current());
}
