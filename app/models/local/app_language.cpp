/*
 * Maps each interface language to its stored name, its display text and the locale it selects. The
 * names are listed in the order of the enumerators, so a new language needs the same place in both
 * lists and a case in both switches.
 */
#include "models/local/app_language.h"

const EnumMeta &enumMeta(AppLanguage)
{
    static const EnumMeta meta{QStringLiteral("AppLanguage"), {QStringLiteral("auto"), QStringLiteral("hans"), QStringLiteral("hant"), QStringLiteral("en")}};
    return meta;
}

QString displayText(AppLanguage value)
{
    switch (value) {
    case AppLanguage::auto_:
        return QStringLiteral("Auto");
    case AppLanguage::hans:
        return QStringLiteral("简体中文");
    case AppLanguage::hant:
        return QStringLiteral("繁體中文");
    case AppLanguage::en:
        return QStringLiteral("English");
    }
    return QStringLiteral("Auto");
}

std::optional<AppLocale> appLocale(AppLanguage value)
{
    switch (value) {
    case AppLanguage::auto_:
        return std::nullopt;
    case AppLanguage::hans:
        return AppLocale{QStringLiteral("zh"), QStringLiteral("Hans")};
    case AppLanguage::hant:
        return AppLocale{QStringLiteral("zh"), QStringLiteral("Hant")};
    case AppLanguage::en:
        // The empty script code makes name() give "en", without the underscore of "zh_Hans".
        return AppLocale{QStringLiteral("en"), QString()};
    }
    return std::nullopt;
}
