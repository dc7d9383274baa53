#include "models/local/danmu_language.h"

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
    return QStringLiteral("off");
}
