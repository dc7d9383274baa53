// The one rule of what a text from outside shows: what steers the drawing of text is dropped, the
// ends of lines are line feeds, and every letter stays where it was written.
#include "showntext/showntext.h"

#include <QTest>

class TestShownText : public QObject
{
    Q_OBJECT

private slots:
    void plain_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("right-to-left override") << QStringLiteral("Failed: \u202Eedirrevo-LTR done")
                                                << QStringLiteral("Failed: edirrevo-LTR done");
        QTest::newRow("every control of bidirectional text")
            << QStringLiteral("a\u202Ab\u202Bc\u202Cd\u202De\u2066f\u2067g\u2068h\u2069i\u200Ej\u200Fk\u061Cl")
            << QStringLiteral("abcdefghijkl");
        QTest::newRow("invisible characters") << QStringLiteral("api\u200B_key \u2060x\uFEFFy\u00ADz")
                                              << QStringLiteral("api_key xyz");
        QTest::newRow("tag characters beyond the first plane")
            << QString::fromUcs4(U"see\U000E0041\U000E0042 me") << QStringLiteral("see me");
        QTest::newRow("joiners of scripts and emoji kept")
            << QString::fromUcs4(U"\U0001F469\u200D\U0001F4BB \u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645")
            << QString::fromUcs4(U"\U0001F469\u200D\U0001F4BB \u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645");
        QTest::newRow("text of both directions as written")
            << QStringLiteral("Error \u05E9\u05D2\u05D9\u05D0\u05D4 404 \u670D\u52A1\u5668")
            << QStringLiteral("Error \u05E9\u05D2\u05D9\u05D0\u05D4 404 \u670D\u52A1\u5668");
        QTest::newRow("ends of lines") << QStringLiteral("a\r\nb\rc\u2028d\u2029e\u0085f\vg\fh\ni")
                                       << QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh\ni");
        QTest::newRow("control characters, the tab kept") << QStringLiteral("a\u0001b\u001B[31mc\u007Fd\u009Be\tf")
                                                          << QStringLiteral("ab[31mcde\tf");
        QTest::newRow("a lone surrogate stays as it is") << QString(QChar(0xD800)) + QStringLiteral("x")
                                                         << QString(QChar(0xD800)) + QStringLiteral("x");
        QTest::newRow("empty") << QString() << QString();
    }
    void plain()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(showntext::plain(text), shown);
    }
};

QTEST_GUILESS_MAIN(TestShownText)
#include "tst_showntext.moc"
