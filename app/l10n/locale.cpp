/*
 * Turns locale names into one of the three languages the interface offers. A name from the system
 * goes through `Locale::parse`, which brings its codes to a fixed letter case; `systemLocales`
 * gathers the results in order of preference, and `resolveLocale` takes the first it knows, unless
 * the setting already names a language. `resolveLocale` compares codes exactly, so it depends on
 * that letter case.
 */
#include "l10n/locale.h"

#include "generated/l10n.h"

#ifdef _WIN32
#include "l10n/system_locale_win.h"
#endif

#include <QtGlobal>

namespace {

// ASCII letters only, and false for an empty text, so that an empty part is not taken for a code.
bool isAlpha(QStringView s)
{
    for (QChar c : s) {
        if (!(c >= u'a' && c <= u'z') && !(c >= u'A' && c <= u'Z'))
            return false;
    }
    return !s.isEmpty();
}

bool isDigits(QStringView s)
{
    for (QChar c : s) {
        if (!(c >= u'0' && c <= u'9'))
            return false;
    }
    return !s.isEmpty();
}

// "C", "POSIX" and "C.UTF-8" select no language.
bool isCLocale(QStringView name)
{
    return name == u"C" || name == u"POSIX" || name.startsWith(u"C.");
}

}   // namespace

QString Locale::toString() const
{
    QString name = languageCode;
    if (scriptCode)
        name += u'_' + *scriptCode;
    if (countryCode)
        name += u'_' + *countryCode;
    return name;
}

const QList<Locale> &Locale::supportedLocales()
{
    static const QList<Locale> locales{english(), simplifiedChinese(), traditionalChinese()};
    return locales;
}

std::optional<Locale> Locale::parse(QStringView text)
{
    text = text.trimmed();
    // Encoding and modifier are not part of the language: "zh_CN.UTF-8@pinyin" -> "zh_CN".
    const qsizetype cut = [&] {
        // Whichever of the two marks comes first ends the name; with neither, the whole text
        // stays.
        qsizetype at = text.size();
        for (char16_t c : {u'.', u'@'}) {
            const qsizetype i = text.indexOf(c);
            if (i >= 0 && i < at)
                at = i;
        }
        return at;
    }();
    if (isCLocale(text))
        return std::nullopt;
    text = text.left(cut);
    if (text.isEmpty())
        return std::nullopt;

    QList<QStringView> parts;
    qsizetype start = 0;
    // Runs one step past the last character so that the last part is closed too: "zh-hant-tw"
    // gives "zh", "hant" and "tw", which become zh, Hant and TW below.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text.at(i) == u'_' || text.at(i) == u'-') {
            parts << text.mid(start, i - start);
            start = i + 1;
        }
    }
    const QStringView language = parts.value(0);
    if (language.size() < 2 || language.size() > 8 || !isAlpha(language))
        return std::nullopt;

    Locale locale(language.toString().toLower());
    // A script is taken only ahead of a country, and the first part that fits neither ends the
    // reading: "zh-yue-HK" keeps just "zh".
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QStringView part = parts.at(i);
        if (!locale.scriptCode && !locale.countryCode && part.size() == 4 && isAlpha(part)) {
            locale.scriptCode = part.left(1).toString().toUpper() + part.mid(1).toString().toLower();
        } else if (!locale.countryCode && ((part.size() == 2 && isAlpha(part)) || (part.size() == 3 && isDigits(part)))) {
            locale.countryCode = part.toString().toUpper();
        } else {
            break;   // variants and extensions do not choose the language
        }
    }
    return locale;
}

std::optional<Locale> localeForLanguageSetting(const QString &languageSetting)
{
    if (languageSetting == u"hans")
        return Locale::simplifiedChinese();
    if (languageSetting == u"hant")
        return Locale::traditionalChinese();
    if (languageSetting == u"en")
        return Locale::english();
    // No value makes `resolveLocale` go on to the system's list.
    return std::nullopt;
}

QList<Locale> systemLocales()
{
    QList<Locale> out;
#ifdef _WIN32
    for (const std::wstring &name : preferredUiLanguagesWin()) {
        if (auto locale = Locale::parse(QString::fromStdWString(name)))
            out << *locale;
    }
#else
    QString current;
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        current = qEnvironmentVariable(variable);
        if (!current.isEmpty())
            break;
    }
    // With LANG=en_US.UTF-8, LANGUAGE=zh_CN:en and the other two unset, the list is zh_CN, en,
    // en_US, and `resolveLocale` chooses Simplified Chinese. When the locale is unset or "C",
    // LANGUAGE is not read and the list stays empty, which ends in English.
    if (!current.isEmpty() && !isCLocale(current)) {
        const QStringList priority = qEnvironmentVariable("LANGUAGE").split(u':', Qt::SkipEmptyParts);
        for (const QString &name : priority) {
            if (auto locale = Locale::parse(name))
                out << *locale;
        }
        if (auto locale = Locale::parse(current))
            out << *locale;
    }
#endif
    return out;
}

Locale resolveLocale(const std::optional<Locale> &fromSetting, const QList<Locale> &requested)
{
    if (fromSetting)
        return *fromSetting;
    for (const Locale &locale : requested) {
        if (locale.languageCode == u"zh") {
            if (locale.scriptCode == QStringLiteral("Hans"))
                return Locale::simplifiedChinese();
            if (locale.countryCode == QStringLiteral("CN"))
                return Locale::simplifiedChinese();
            // A bare "zh", "zh_TW" and "zh_SG" all end here.
            return Locale::traditionalChinese();
        }
        if (locale.languageCode == u"en")
            return Locale::english();
    }
    return Locale::english();
}

bool AppLocalizationDelegate::isSupported(const Locale &locale) const
{
    // Comparing languages alone accepts "zh_TW" too, though the list holds only zh_Hans and
    // zh_Hant.
    for (const Locale &supported : Locale::supportedLocales()) {
        if (supported.languageCode == locale.languageCode)
            return true;
    }
    return false;
}

std::shared_ptr<S> AppLocalizationDelegate::load(const Locale &locale) const
{
    return S::load(locale);
}
