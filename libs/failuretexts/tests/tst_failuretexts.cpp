// The catalogue itself: which language a program's locale or catalogue name chooses, how the
// arguments are filled in, and that the Chinese tables are translations rather than copies.
#include "failuretexts/language.h"

#include <QTest>

#include <algorithm>

using failuretexts::Language;

class TestFailureTexts : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { failuretexts::setLanguage(Language::english); }

    void languageOfName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("language");   // -1: none
        QTest::newRow("app's English") << "en" << int(Language::english);
        QTest::newRow("the player's English") << "en_US" << int(Language::english);
        QTest::newRow("app's simplified") << "zh_Hans" << int(Language::simplifiedChinese);
        QTest::newRow("the player's simplified") << "zh_CN" << int(Language::simplifiedChinese);
        QTest::newRow("Singapore") << "zh-SG" << int(Language::simplifiedChinese);
        QTest::newRow("app's traditional") << "zh_Hant" << int(Language::traditionalChinese);
        QTest::newRow("the player's traditional") << "zh_HK" << int(Language::traditionalChinese);
        QTest::newRow("the script wins over the country") << "zh_Hant_CN" << int(Language::traditionalChinese);
        QTest::newRow("bare zh") << "zh" << int(Language::traditionalChinese);
        QTest::newRow("German") << "de_DE" << -1;
        QTest::newRow("nothing") << "" << -1;
    }
    void languageOfName()
    {
        QFETCH(QString, name);
        QFETCH(int, language);
        const auto found = failuretexts::languageOfName(name);
        QCOMPARE(found ? int(*found) : -1, language);
    }

    // Arguments are filled in by name, wherever the language puts them, and what they hold is
    // not read again: an address with braces stays as it is.
    void argumentsByName()
    {
        failuretexts::setLanguage(Language::english);
        QCOMPARE(failuretexts::answerCutShortAt(10, 64),
                 QStringLiteral("The server closed or reset the connection after 10 of 64 bytes of the answer"));
        QCOMPARE(failuretexts::credentialsNotRedirected(QStringLiteral("https://b/{duration}")).left(51),
                 QStringLiteral("The server answered that it moved to https://b/{dur"));
        failuretexts::setLanguage(Language::simplifiedChinese);
        QCOMPARE(failuretexts::answerCutShortAt(10, 64), QStringLiteral("回答共 64 字节，服务器在传来 10 字节后关闭或重置了连接"));
        failuretexts::setLanguage(Language::traditionalChinese);
        QCOMPARE(failuretexts::answerSilent(failuretexts::durationSeconds(15)),
                 QStringLiteral("15 秒內沒有收到數據：伺服器已停止回答"));
    }

    // The expired login reads as the app's own table read it before it moved here.
    void expiredLoginInEachLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("en") << int(Language::english) << QStringLiteral("Login credentials have expired, please log in again");
        QTest::newRow("zh_Hans") << int(Language::simplifiedChinese) << QStringLiteral("登录凭证失效，请重新登录");
        QTest::newRow("zh_Hant") << int(Language::traditionalChinese) << QStringLiteral("登入憑證已失效，請重新登入。");
    }
    void expiredLoginInEachLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, text);
        failuretexts::setLanguage(Language(language));
        QCOMPARE(failuretexts::loginExpired(), text);
    }

    // Every key reads in Chinese as Chinese: only the units that are written alike may be copies.
    void chineseTablesAreTranslated()
    {
        for (int k = 0; k < failuretexts::kKeyCount; ++k) {
            const auto key = failuretexts::Key(k);
            const QString english = failuretexts::textIn(key, Language::english);
            for (const Language chinese : {Language::simplifiedChinese, Language::traditionalChinese}) {
                const QString text = failuretexts::textIn(key, chinese);
                if (key == failuretexts::Key::sizeMebibytes) {
                    QCOMPARE(text, english);
                    continue;
                }
                const bool han = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x3000; });
                QVERIFY2(han && text != english, failuretexts::keyName(key));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestFailureTexts)
#include "tst_failuretexts.moc"
