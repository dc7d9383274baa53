// The accessor `S` and its loading chain: English before any load, loading and switching
// languages, tables registered once, the English fallback for a key a table lacks, argument
// texts, and the QML singleton following a language switch.
//
// The look-up is process-wide, so the order of the functions matters: the first one runs before
// any language is loaded.

#include <QSignalSpy>
#include <QTest>

#include <QQmlComponent>
#include <QQmlEngine>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "l10n/message_lookup.h"
#include "s.h"

using namespace l10n;

// Loads one locale after another and compares the texts that come back with fixed strings. A
// locale goes in through S::load, the delegate or initializeMessages; the state is read back
// through defaultLocale and registeredLocales, and the texts through the getters of S or the
// properties of SQml. Registered tables stay for the life of the process, so later functions build
// on earlier ones: the checks of the whole list of registered names need the language rows before
// them and must come before the made-up locale is added. Declaring Locale a metatype lets it
// travel through the data columns.
Q_DECLARE_METATYPE(Locale)

namespace {

// A small table of a made-up locale: one key in its own words, every other key missing.
const MessagePiece testHome[] = {{-1, u"Heim"}};
// A piece with index -1 is literal text, any other index picks an argument. The arguments are
// swapped here on purpose of contrast: itemDuration(3, 7) puts argument 1 first, then the slash,
// then argument 0, giving "7/3".
const MessagePiece testDuration[] = {{1, nullptr}, {-1, u"/"}, {0, nullptr}};
// The last number of an entry is the length of its piece array and must be changed together with
// it.
const MessageEntry testEntries[] = {
    {"home", testHome, 1},
    {"itemDuration", testDuration, 3},
};

// The table is a function static, so the pointer that the finder hands to the look-up stays valid
// after the function that registered it has returned. The 2 is the number of entries above.
const MessageLookup &testTable()
{
    static const MessageLookup table(QStringLiteral("xx"), testEntries, 2);
    return table;
}

}   // namespace

class TestAccessor : public QObject
{
    Q_OBJECT

private slots:
    // Before the first load every getter answers in English and `current` is a programming error.
    void beforeFirstLoad()
    {
        // Holds only while nothing in the process has loaded a language, so no function that loads
        // may be placed before this one.
        QVERIFY(lookupIsPlaceholder());
        QVERIFY(!defaultLocale());
        QVERIFY(!S::maybeCurrent());
        // maybeCurrent reports the missing instance as null, while current throws for the same
        // state.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, S::current());
        const S s;
        QCOMPARE(s.home(), QStringLiteral("Home"));
        QCOMPARE(s.locale(), QStringLiteral("en"));
        QCOMPARE(s.seasonCount(3), QStringLiteral("3 Season"));
        // The whole number 24 is passed, yet the text reads 24.0: the getter treats the frame rate
        // as a real.
        QCOMPARE(s.streamAverageFrameRate(24), QStringLiteral("Frame Rate: 24.0\n"));
        // The underscore is there because delete is a C++ keyword; the key and the QML property
        // are plain "delete".
        QCOMPARE(s.delete_(), QStringLiteral("Delete"));
        QCOMPARE(SQml::instance()->property("home").toString(), QStringLiteral("Home"));
    }

    void loadEachLanguage_data()
    {
        QTest::addColumn<Locale>("locale");
        QTest::addColumn<QString>("name");
        // The marker is the text that the table itself gives for the key "locale". It differs from
        // the look-up name: zh_Hans answers "hans".
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("home");

        QTest::newRow("English") << Locale::english() << "en"
                                 << "en"
                                 << "Home";
        QTest::newRow("Simplified Chinese") << Locale::simplifiedChinese() << "zh_Hans"
                                            << "hans"
                                            << "首页";
        QTest::newRow("Traditional Chinese") << Locale::traditionalChinese() << "zh_Hant"
                                             << "hant"
                                             << "首頁";
        // The Simplified table is already registered by an earlier row, so this one checks that
        // going back to a known language takes effect again.
        QTest::newRow("back to Simplified") << Locale::simplifiedChinese() << "zh_Hans"
                                            << "hans"
                                            << "首页";
        // The country is present but empty, and the name must still come out as "en" with no
        // trailing separator.
        QTest::newRow("an empty country is left out") << Locale(QStringLiteral("en"), std::nullopt, QString()) << "en"
                                                      << "en"
                                                      << "Home";
    }

    // After each load every getter answers in the language just loaded.
    void loadEachLanguage()
    {
        QFETCH(Locale, locale);
        QFETCH(QString, name);
        QFETCH(QString, marker);
        QFETCH(QString, home);
        const auto loaded = AppLocalizationDelegate().load(locale);
        // Compares addresses: the current instance is the very object that load returned.
        QCOMPARE(S::maybeCurrent(), loaded.get());
        QCOMPARE(defaultLocale(), name);
        QCOMPARE(S::current().locale(), marker);
        QCOMPARE(S::current().home(), home);
        // Any instance reads the language loaded last: the instance itself holds nothing.
        QCOMPARE(S().home(), home);
    }

    void loadingTwiceRegistersOnce()
    {
        const auto first = S::load(Locale::traditionalChinese());
        const QStringList registered = registeredLocales();
        const auto second = S::load(Locale::traditionalChinese());
        // Both pointers are still held here, so the two instances cannot share an address by
        // reuse. Each load makes a new instance and the newer one becomes current, while the list
        // of tables stays as it was.
        QVERIFY(first != second);
        QCOMPARE(S::maybeCurrent(), second.get());
        QCOMPARE(registeredLocales(), registered);
        // This function loads Traditional Chinese alone; the other names are there because the
        // rows of loadEachLanguage ran first.
        QCOMPARE(registered, (QStringList{"en", "zh_Hans", "zh_Hant"}));
    }

    // A locale without a table loads, registers nothing and leaves every text in English.
    void unsupportedLocaleFallsBackToEnglish()
    {
        QVERIFY(!initializeMessages(QStringLiteral("fr_FR")));
        const auto loaded = S::load(Locale(QStringLiteral("fr"), std::nullopt, QStringLiteral("FR")));
        // The default name changes even though no table was found, so a set default locale does
        // not prove that its texts exist.
        QCOMPARE(defaultLocale(), QStringLiteral("fr_FR"));
        QCOMPARE(S::current().home(), QStringLiteral("Home"));
        // The arguments are filled in on the fallback path as well, not just in texts from a
        // loaded table.
        QCOMPARE(S::current().itemDuration(3, 7), QStringLiteral("3m 7s"));
        QCOMPARE(registeredLocales(), (QStringList{"en", "zh_Hans", "zh_Hant"}));
    }

    // A key that the loaded table lacks answers in English while its neighbours answer from the table.
    void missingKeyFallsBackToEnglish()
    {
        // The finder answers null for names other than its own. The locale stays registered
        // afterwards, so a later check of the complete list would have to include "xx".
        addLocale(QStringLiteral("xx"), [](const QString &name) { return name == u"xx" ? &testTable() : nullptr; });
        S::load(Locale(QStringLiteral("xx")));
        QCOMPARE(S::current().home(), QStringLiteral("Heim"));
        QCOMPARE(S::current().itemDuration(3, 7), QStringLiteral("7/3"));
        QCOMPARE(S::current().search(), QStringLiteral("Search"));
        QCOMPARE(S::current().watchedDays(4), QStringLiteral("Watched 4 days ago"));
        // The key "locale" is itself missing from the made-up table, so its text says "en"
        // although "xx" is the default locale.
        QCOMPARE(S::current().locale(), QStringLiteral("en"));
    }

    void findersAndFallbackNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("exact");       // table found by exact name, "" for none
        QTest::addColumn<QString>("generated");   // table found with the fallback forms, "" for none

        QTest::newRow("en") << "en"
                            << "en"
                            << "en";
        QTest::newRow("zh_Hans") << "zh_Hans"
                                 << "zh_Hans"
                                 << "zh_Hans";
        QTest::newRow("zh_Hant") << "zh_Hant"
                                 << "zh_Hant"
                                 << "zh_Hant";
        // No table has this exact name; the fallback drops the region and finds "en".
        QTest::newRow("en_US falls back to its language") << "en_US"
                                                          << ""
                                                          << "en";
        // The name first becomes en_US and then falls back to "en", so two steps are needed before
        // a table is found.
        QTest::newRow("en-us canonicalises") << "en-us"
                                             << ""
                                             << "en";
        QTest::newRow("bare zh has no table") << "zh"
                                              << ""
                                              << "";
        // The fallback does not stop at zh_Hans on the way, so a name with both script and country
        // finds nothing even though a table for its script exists.
        QTest::newRow("zh_Hans_CN has no table") << "zh_Hans_CN"
                                                 << ""
                                                 << "";
        QTest::newRow("case matters") << "ZH_HANS"
                                      << ""
                                      << "";
        QTest::newRow("de") << "de"
                            << ""
                            << "";
    }

    void findersAndFallbackNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, exact);
        QFETCH(QString, generated);
        const MessageLookup *byExact = findExact(name);
        // No table is turned into an empty string, which equals the empty column of the rows that
        // expect none.
        QCOMPARE(byExact ? byExact->localeName() : QString(), exact);
        // Follows the exact search, not the fallback: for en_US it must be false although the
        // search below finds "en".
        QCOMPARE(messagesExistFor(name), !exact.isEmpty());
        const MessageLookup *byFallback = findGeneratedMessagesFor(name);
        QCOMPARE(byFallback ? byFallback->localeName() : QString(), generated);
    }

    void canonicalNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("supported names stay") << "zh_Hans"
                                              << "zh_Hans";
        // The hyphen becomes an underscore and the region is put in capitals.
        QTest::newRow("hyphen and lower-case region") << "en-us"
                                                      << "en_US";
        QTest::newRow("short names stay") << "en"
                                          << "en";
        // Unlike "en", this short name is not kept but mapped to a full one.
        QTest::newRow("C") << "C"
                           << "en_ISO";
    }

    void canonicalNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, canonical);
        QCOMPARE(canonicalizedLocale(name), canonical);
    }

    void argumentTexts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");

        // The type held by the variant decides the form: the real 24.0 keeps its fraction, while
        // the integer 42 below has none.
        QTest::newRow("whole real keeps a fraction") << QVariant(24.0) << "24.0";
        QTest::newRow("real in shortest form") << QVariant(23.976) << "23.976";
        QTest::newRow("negative real") << QVariant(-0.5) << "-0.5";
        QTest::newRow("true") << QVariant(true) << "true";
        QTest::newRow("false") << QVariant(false) << "false";
        QTest::newRow("int") << QVariant(42) << "42";
        // The magnitude is 2^53 + 1, which a double cannot hold. A detour through a real would end
        // in 992 instead of 993.
        QTest::newRow("negative 64-bit integer") << QVariant(qint64(-9007199254740993)) << "-9007199254740993";
        QTest::newRow("text unchanged") << QVariant(QStringLiteral("  a\nb ")) << "  a\nb ";
        // An invalid variant gives the word "null" and not an empty text.
        QTest::newRow("empty value") << QVariant() << "null";
    }

    void argumentTexts()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(argText(value), text);
    }

    void gettersWithArguments_data()
    {
        QTest::addColumn<Locale>("locale");
        QTest::addColumn<QString>("frameRate");
        QTest::addColumn<QString>("isDefault");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("deleteEmpty");

        QTest::newRow("English") << Locale::english() << "Frame Rate: 23.976\n"
                                 << "Default: true\n"
                                 << "125m 7s"
                                 << "Are you sure you want to delete  ?";
        QTest::newRow("Simplified Chinese") << Locale::simplifiedChinese() << "帧率：23.976\n"
                                            << "默认：true\n"
                                            << "125分7秒"
                                            << "确定删除  ？";
        QTest::newRow("Traditional Chinese") << Locale::traditionalChinese() << "幀率：23.976\n"
                                             << "預設：true\n"
                                             << "125分7秒"
                                             << "確定要刪除  ？";
    }

    // Arguments keep the getter's order, reals keep their fraction, truth values are never
    // translated, minutes are not folded into hours, an empty name leaves both spaces.
    void gettersWithArguments()
    {
        QFETCH(Locale, locale);
        QFETCH(QString, frameRate);
        QFETCH(QString, isDefault);
        QFETCH(QString, duration);
        QFETCH(QString, deleteEmpty);
        S::load(locale);
        // Fetched after the load because each load puts a new instance in place. The pointer
        // returned by load is dropped, so this reference relies on the look-up side keeping the
        // instance alive, and it should not be carried across another load.
        const S &s = S::current();
        QCOMPARE(s.streamAverageFrameRate(23.976), frameRate);
        QCOMPARE(s.streamDefault(true), isDefault);
        QCOMPARE(s.itemDuration(125, 7), duration);
        QCOMPARE(s.deleteServerConfirm(QString()), deleteEmpty);
    }

    void specificTexts()
    {
        // Each switch is followed by a fresh call to current, so every text is read from the
        // language loaded just before it.
        S::load(Locale::traditionalChinese());
        QCOMPARE(S::current().streamDefault(true), QStringLiteral("預設：true\n"));
        S::load(Locale::simplifiedChinese());
        QCOMPARE(S::current().itemDuration(3, 7), QStringLiteral("3分7秒"));
        QCOMPARE(S::current().streamAverageFrameRate(24), QStringLiteral("帧率：24.0\n"));
        QCOMPARE(S::current().otherSourceEpisodeCount(12), QStringLiteral("(共12集)"));
        S::load(Locale::english());
        QCOMPARE(S::current().secondarySubtitleSelector(), QStringLiteral("Secondary\nSubtitle:"));
        QCOMPARE(S::current().day1(), QStringLiteral("1 days"));
        // An empty place leaves the joining word and its space at the end; the text is not
        // shortened.
        QCOMPARE(S::current().personBorn(QStringLiteral("1970/01/02"), QString()), QStringLiteral("Born: 1970/01/02 in "));
    }

    // The QML face: properties named after the keys, invokables for keys with arguments, and a
    // change signal on every completed load so bindings follow a language switch.
    void qmlSingleton()
    {
        // The module has to be registered before the component below compiles its import.
        registerMessagesForQml("Zelvo.L10n", 1, 0);
        S::load(Locale::english());
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // Calling an invokable does not make a binding depend on anything. The comma expressions
        // therefore read S.locale first, a property with a change signal, and then yield the
        // call's result; without that read the texts with arguments would stay in English after
        // the switch. Plain properties such as S.home need no such help.
        component.setData("import QtQml\n"
                          "import Zelvo.L10n\n"
                          "QtObject {\n"
                          "    property string home: S.home\n"
                          "    property string remove: S['delete']\n"
                          "    property string automatic: S.auto\n"
                          "    property string duration: S.locale, S.itemDuration(3, 7)\n"
                          "    property string flag: S.locale, S.streamDefault(false)\n"
                          "    property string rate: S.locale, S.streamAverageFrameRate(24)\n"
                          "    property string episodes: S.locale, S.otherSourceEpisodeCount(12)\n"
                          "    property string confirm: S.locale, S.deleteServerConfirm('NAS')\n"
                          "}\n",
                          QUrl());
        // The caller owns the created object. Declared after the engine and the component, it is
        // destroyed before both.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("home").toString(), QStringLiteral("Home"));
        QCOMPARE(object->property("remove").toString(), QStringLiteral("Delete"));
        QCOMPARE(object->property("automatic").toString(), QStringLiteral("Auto"));
        QCOMPARE(object->property("duration").toString(), QStringLiteral("3m 7s"));
        QCOMPARE(object->property("flag").toString(), QStringLiteral("Default: false\n"));
        QCOMPARE(object->property("rate").toString(), QStringLiteral("Frame Rate: 24.0\n"));
        // A whole number from QML stays a whole number where the getter takes any value.
        QCOMPARE(object->property("episodes").toString(), QStringLiteral("(12 Episode)"));
        QCOMPARE(object->property("confirm").toString(), QStringLiteral("Are you sure you want to delete NAS ?"));

        // Created after the English load, so it counts just the switch that follows.
        QSignalSpy changed(SQml::instance(), &SQml::textsChanged);
        S::load(Locale::traditionalChinese());
        // One load must give one signal, however many texts change.
        QCOMPARE(changed.count(), 1);
        // Read straight after the load with no wait between, so the bindings must have been
        // evaluated again before load returned.
        QCOMPARE(object->property("home").toString(), QStringLiteral("首頁"));
        QCOMPARE(object->property("remove").toString(), QStringLiteral("刪除"));
        QCOMPARE(object->property("duration").toString(), QStringLiteral("3分7秒"));
        QCOMPARE(object->property("flag").toString(), QStringLiteral("預設：false\n"));
        QCOMPARE(object->property("rate").toString(), QStringLiteral("幀率：24.0\n"));
        // The 12 from QML must reach this language without a fraction too, not as 12.0.
        QCOMPARE(object->property("episodes").toString(), QStringLiteral("(共12集)"));
        QCOMPARE(object->property("confirm").toString(), QStringLiteral("確定要刪除 NAS ？"));
    }
};

// The QML here uses non-visual objects alone, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestAccessor)
#include "tst_l10n_accessor.moc"
