#pragma once
// Locales of the user interface: which language `S` loads.
//
// The application offers English, Simplified Chinese and Traditional Chinese. The language comes
// from the setting `language` ("hans", "hant", "en") or, for "auto", from the system's locale as
// the system names it. The system locale is read raw (LANGUAGE, LC_ALL, LC_MESSAGES, LANG on
// Linux): filling in likely subtags would turn a bare "zh" into zh_Hans_CN and "zh_SG" into
// zh_Hans_SG, while here only an explicit script or the country CN means Simplified Chinese.

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A language code, an optional script code and an optional country code.
struct Locale
{
    QString languageCode;
    std::optional<QString> scriptCode;
    std::optional<QString> countryCode;

    Locale() = default;
    explicit Locale(QString language, std::optional<QString> script = std::nullopt,
                    std::optional<QString> country = std::nullopt)
        : languageCode(std::move(language)), scriptCode(std::move(script)), countryCode(std::move(country))
    {
    }

    // Language, script and country joined by "_", absent parts left out ("zh_Hans", "en_US").
    QString toString() const;

    bool operator==(const Locale &other) const = default;

    static Locale english() { return Locale(QStringLiteral("en")); }
    static Locale simplifiedChinese() { return Locale(QStringLiteral("zh"), QStringLiteral("Hans")); }
    static Locale traditionalChinese() { return Locale(QStringLiteral("zh"), QStringLiteral("Hant")); }

    // English, Simplified Chinese, Traditional Chinese: the order in which they are offered.
    static const QList<Locale> &supportedLocales();

    // Reads a locale as systems and users write it: "zh_CN.UTF-8", "zh-Hans-SG", "en_US@euro",
    // "zh-hant-tw". None for an empty text and for "C"/"POSIX" (no language at all).
    static std::optional<Locale> parse(QStringView text);
};

// The locale that the setting `language` carries: "hans", "hant" and "en" their locales; "auto"
// and anything else none (the system decides).
std::optional<Locale> localeForLanguageSetting(const QString &languageSetting);

// The languages the system asks for, most preferred first, read without adding likely subtags.
// Linux: the first non-empty of LC_ALL, LC_MESSAGES, LANG names the locale; LANGUAGE, a
// colon-separated priority list, goes before it unless that locale is "C"/"POSIX" (as gettext does).
QList<Locale> systemLocales();

// Chooses the language to load. A locale from the setting wins; otherwise the requested locales
// are looked at in order: "zh" with script "Hans" or country "CN" is Simplified Chinese, any other
// "zh" Traditional Chinese, "en" English, other languages are skipped; nothing found: English.
Locale resolveLocale(const std::optional<Locale> &fromSetting, const QList<Locale> &requested);

// The localisation delegate: which locales can be loaded, and loading them.
class S;
class AppLocalizationDelegate
{
public:
    // True for any locale whose language is "en" or "zh"; script and country are not looked at.
    bool isSupported(const Locale &locale) const;
    // Loads the locale's language (see S::load).
    std::shared_ptr<S> load(const Locale &locale) const;
    // A rebuilt application root never reloads the same locale.
    bool shouldReload(const AppLocalizationDelegate &) const { return false; }
};
