// Which language the application loads: reading locales as systems write them, the resolution
// rule, the language setting, and the localisation delegate.

#include <QTest>

#include "l10n/locale.h"
#include "l10n/message_lookup.h"
#include "s.h"

namespace {

// The variables these tests control. setLocaleEnvironment() goes through this list and not through
// the given values, so a name missing here would be ignored without notice.
const char *const localeVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// Sets the locale variables of this process for one test row; the rest are removed.
void setLocaleEnvironment(const QHash<QByteArray, QByteArray> &values)
{
    // Removing the variables that are not given keeps the settings of the machine, or of the row
    // before, out of the result. The change applies to the whole process and lasts until the next
    // call.
    for (const char *name : localeVariables) {
        if (values.contains(name))
            qputenv(name, values.value(name));
        else
            qunsetenv(name);
    }
}

// Turns the optional into text, so that "no locale" can be an expected value in a row and shows up
// readably in a failed comparison.
QString describe(const std::optional<Locale> &locale)
{
    return locale ? locale->toString() : QStringLiteral("<none>");
}

}   // namespace

class TestLocale : public QObject
{
    Q_OBJECT

private slots:
    // The rows cover both separators, _ and -, while the expected names use _ throughout.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");   // locale name, or "<none>"

        QTest::newRow("gettext form with encoding") << "zh_CN.UTF-8"
                                                    << "zh_CN";
        QTest::newRow("BCP 47 with script and country") << "zh-Hans-SG"
                                                        << "zh_Hans_SG";
        // Letter case is normalised by position: hant becomes Hant and tw becomes TW.
        QTest::newRow("lower-case script and country") << "zh-hant-tw"
                                                       << "zh_Hant_TW";
        QTest::newRow("bare language") << "zh"
                                       << "zh";
        QTest::newRow("modifier dropped") << "en_US@euro"
                                          << "en_US";
        // The modifier is dropped even where it names a script, so the result carries no script.
        QTest::newRow("encoding and modifier dropped") << "sr_RS.UTF-8@latin"
                                                       << "sr_RS";
        // A region may be three digits instead of two letters.
        QTest::newRow("numeric region") << "es-419"
                                        << "es_419";
        // Case is corrected in both directions: DE becomes de as the language, de becomes DE as
        // the country.
        QTest::newRow("upper-case language") << "DE_de"
                                             << "de_DE";
        QTest::newRow("variant after country ignored") << "ca_ES_valencia"
                                                       << "ca_ES";
        QTest::newRow("C locale has no language") << "C"
                                                  << "<none>";
        // The encoding has to be removed before the name is compared with C, or this would not be
        // recognised.
        QTest::newRow("C.UTF-8 has no language") << "C.UTF-8"
                                                 << "<none>";
        QTest::newRow("POSIX has no language") << "POSIX"
                                               << "<none>";
        QTest::newRow("empty") << ""
                               << "<none>";
        // Digits cannot be a language, so the result is no locale and not a locale with an odd
        // name.
        QTest::newRow("garbage") << "1234"
                                 << "<none>";
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(describe(Locale::parse(text)), expected);
    }

    // Together the Chinese rows follow one rule: the script Hans or the country CN gives
    // Simplified, any other zh gives Traditional.
    void resolveFromSystem_data()
    {
        QTest::addColumn<QString>("system");   // the system locale as the environment names it
        QTest::addColumn<QString>("expected");

        QTest::newRow("zh_CN is Simplified") << "zh_CN.UTF-8"
                                             << "zh_Hans";
        // The script decides here. The next row has the same country without a script and ends up
        // Traditional.
        QTest::newRow("zh-Hans-SG is Simplified") << "zh-Hans-SG"
                                                  << "zh_Hans";
        QTest::newRow("zh_SG is Traditional") << "zh_SG.UTF-8"
                                              << "zh_Hant";
        QTest::newRow("bare zh is Traditional") << "zh"
                                                << "zh_Hant";
        QTest::newRow("zh_TW is Traditional") << "zh_TW.UTF-8"
                                              << "zh_Hant";
        QTest::newRow("zh_HK is Traditional") << "zh_HK.UTF-8"
                                              << "zh_Hant";
        QTest::newRow("zh-Hant-TW is Traditional") << "zh-Hant-TW"
                                                   << "zh_Hant";
        // The country plays no part for English; en_GB and en_US share one table.
        QTest::newRow("en_GB is English") << "en_GB.UTF-8"
                                          << "en";
        QTest::newRow("en_US is English") << "en_US.UTF-8"
                                          << "en";
        QTest::newRow("de_DE falls back to English") << "de_DE.UTF-8"
                                                     << "en";
        QTest::newRow("fr_FR falls back to English") << "fr_FR.UTF-8"
                                                     << "en";
        QTest::newRow("ja_JP falls back to English") << "ja_JP.UTF-8"
                                                     << "en";
        // C.UTF-8 yields no language, so nothing is requested and the default applies.
        QTest::newRow("C locale is English") << "C.UTF-8"
                                             << "en";
    }

    void resolveFromSystem()
    {
        QFETCH(QString, system);
        QFETCH(QString, expected);
        // Must come before systemLocales(), which reads the environment. With LANG alone set, no
        // variable of higher rank can interfere.
        setLocaleEnvironment({{"LANG", system.toUtf8()}});
        // The empty first argument stands for no language setting, which leaves the decision to
        // the system's list.
        QCOMPARE(resolveLocale(std::nullopt, systemLocales()).toString(), expected);
    }

    // An empty column means that the variable is not set at all. The columns stand in order of
    // rank, the strongest first.
    void environmentPrecedence_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("lcMessages");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("expected");

        QTest::newRow("LC_ALL wins over LANG") << ""
                                               << "zh_CN.UTF-8"
                                               << ""
                                               << "en_US.UTF-8"
                                               << "zh_Hans";
        QTest::newRow("LC_MESSAGES wins over LANG") << ""
                                                    << ""
                                                    << "zh_TW.UTF-8"
                                                    << "en_US.UTF-8"
                                                    << "zh_Hant";
        // LANGUAGE holds a list separated by colons. zh_CN comes first and is supported, so
        // neither en nor LANG gets a say.
        QTest::newRow("LANGUAGE list goes first") << "zh_CN:en"
                                                  << ""
                                                  << ""
                                                  << "en_US.UTF-8"
                                                  << "zh_Hans";
        // de and fr have no table, so the search goes on to zh_TW. It does not fall back to
        // English at the first miss, nor jump to LANG.
        QTest::newRow("unsupported LANGUAGE entries are skipped") << "de:fr:zh_TW"
                                                                  << ""
                                                                  << ""
                                                                  << "en_US.UTF-8"
                                                                  << "zh_Hant";
        // Without the C locale in LC_ALL, the zh_CN in LANGUAGE would give zh_Hans. This is the
        // gettext rule that C switches translation off.
        QTest::newRow("LANGUAGE ignored under the C locale") << "zh_CN"
                                                             << "C"
                                                             << ""
                                                             << ""
                                                             << "en";
        QTest::newRow("no variables at all: English") << ""
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << "en";
    }

    void environmentPrecedence()
    {
        QFETCH(QString, language);
        QFETCH(QString, lcAll);
        QFETCH(QString, lcMessages);
        QFETCH(QString, lang);
        QFETCH(QString, expected);
        QHash<QByteArray, QByteArray> env;
        // Empty columns are left out of the hash, so setLocaleEnvironment() removes those
        // variables instead of setting them to an empty string.
        if (!language.isEmpty())
            env.insert("LANGUAGE", language.toUtf8());
        if (!lcAll.isEmpty())
            env.insert("LC_ALL", lcAll.toUtf8());
        if (!lcMessages.isEmpty())
            env.insert("LC_MESSAGES", lcMessages.toUtf8());
        if (!lang.isEmpty())
            env.insert("LANG", lang.toUtf8());
        setLocaleEnvironment(env);
        QCOMPARE(resolveLocale(std::nullopt, systemLocales()).toString(), expected);
    }

    // Hands the requested locales over directly, so these rows test the rule without the
    // environment.
    void resolveRule_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("requested");
        QTest::addColumn<QString>("expected");

        QTest::newRow("setting hans beats a Traditional system") << "hans" << QStringList{"zh_TW"} << "zh_Hans";
        QTest::newRow("setting hant beats a Simplified system") << "hant" << QStringList{"zh_CN"} << "zh_Hant";
        QTest::newRow("setting en beats a Chinese system") << "en" << QStringList{"zh_CN"} << "en";
        // An empty request list is valid input and gives English.
        QTest::newRow("auto with nothing requested") << "auto" << QStringList{} << "en";
        // A value that is not known does not force English; the system's zh_CN still decides.
        QTest::newRow("unknown setting behaves as auto") << "klingon" << QStringList{"zh_CN"} << "zh_Hans";
        // ja_JP is passed over, en_US matches, and zh_CN is no longer considered. The order of the
        // request counts, not how special a language is.
        QTest::newRow("first supported language wins") << "auto" << QStringList{"ja_JP", "en_US", "zh_CN"} << "en";
        // The country CN outweighs the script Hant, so a check for the script alone would get this
        // row wrong.
        QTest::newRow("script Hant with country CN is Simplified") << "auto" << QStringList{"zh_Hant_CN"} << "zh_Hans";
        QTest::newRow("only unsupported languages") << "auto" << QStringList{"ja", "ko"} << "en";
    }

    void resolveRule()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, requested);
        QFETCH(QString, expected);
        QList<Locale> locales;
        // The optional is dereferenced without a check, so each name in the rows must be one that
        // Locale::parse() accepts.
        for (const QString &name : requested)
            locales << *Locale::parse(name);
        // The setting is turned into an optional locale first; "auto" and unknown values have to
        // leave the choice to the requested list.
        QCOMPARE(resolveLocale(localeForLanguageSetting(setting), locales).toString(), expected);
    }

    // Support depends on the language alone: en-AU and a bare zh count although no table bears
    // those names.
    void isSupported_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("supported");

        QTest::newRow("en") << "en" << true;
        QTest::newRow("en-AU") << "en-AU" << true;
        QTest::newRow("zh-Hant-TW") << "zh-Hant-TW" << true;
        QTest::newRow("zh") << "zh" << true;
        QTest::newRow("de-DE") << "de-DE" << false;
        QTest::newRow("ja") << "ja" << false;
    }

    void isSupported()
    {
        QFETCH(QString, locale);
        QFETCH(bool, supported);
        const AppLocalizationDelegate delegate;
        QCOMPARE(delegate.isSupported(*Locale::parse(locale)), supported);
        // A fresh delegate in place of an equal one must not cause the texts to be loaded again.
        QVERIFY(!delegate.shouldReload(AppLocalizationDelegate()));
    }

    // The setting "auto" follows the system; switching the setting reloads, the same answer again
    // does not make a new accessor.
    void loadForLanguageSetting()
    {
        // zh_SG resolves to Traditional Chinese, so "auto" here and "hant" below must arrive at
        // the same locale by different routes.
        setLocaleEnvironment({{"LANG", "zh_SG.UTF-8"}});
        // The result is held until the end of the test. The comparisons below go by identity, and
        // an accessor already freed could lend its address to the next one.
        const auto traditional = S::loadForLanguageSetting(QStringLiteral("auto"));
        // locale() returns the marker text of the table, "hant", and not the locale name zh_Hant.
        QCOMPARE(traditional->locale(), QStringLiteral("hant"));
        QCOMPARE(S::loadForLanguageSetting(QStringLiteral("hant")), traditional);
        // The repeated load must also leave the current accessor as it was.
        QCOMPARE(S::maybeCurrent(), traditional.get());

        const auto english = S::loadForLanguageSetting(QStringLiteral("en"));
        QVERIFY(english != traditional);
        QCOMPARE(S::maybeCurrent(), english.get());
        QCOMPARE(english->locale(), QStringLiteral("en"));
        // Loading sets the default locale of the l10n namespace too, not just the current
        // accessor.
        QCOMPARE(l10n::defaultLocale(), QStringLiteral("en"));

        // Follows one setting through to a visible text; Traditional Chinese writes the second
        // character differently, so a mix-up of the two tables would show.
        QCOMPARE(S::loadForLanguageSetting(QStringLiteral("hans"))->home(), QStringLiteral("首页"));
    }

    // Qt Test calls this once after the last test. It leaves the process with LC_ALL set to
    // C.UTF-8 and the other three variables removed.
    void cleanupTestCase()
    {
        setLocaleEnvironment({{"LC_ALL", "C.UTF-8"}});
    }
};

QTEST_GUILESS_MAIN(TestLocale)
#include "tst_l10n_locale.moc"
