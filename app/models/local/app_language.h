#pragma once
// The interface language chosen in the settings (setting `language`).

#include <QString>
#include <QStringList>
#include <optional>

#include "utils/enum_names.h"

// `auto` is a C++ keyword: its value is spelt `auto_` in code and "auto" in JSON.
enum class AppLanguage { auto_,
                         hans,
                         hant,
                         en };

const EnumMeta &enumMeta(AppLanguage);

// The fixed text shown for the value in every interface language ("简体中文").
QString displayText(AppLanguage value);

// The locale a value selects: a language code and an optional script code.
struct AppLocale
{
    QString languageCode;
    QString scriptCode;   // empty when none
    bool operator==(const AppLocale &) const = default;
    // "zh_Hans", "en".
    QString name() const { return scriptCode.isEmpty() ? languageCode : languageCode + u'_' + scriptCode; }
};

// None for `auto`: the system's language decides.
std::optional<AppLocale> appLocale(AppLanguage value);
