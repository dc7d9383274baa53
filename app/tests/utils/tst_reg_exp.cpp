// Address checks and the regular-expression layer under them.
#include <QTest>

#include "utils/reg_exp.h"
#include "utils/reg_util.h"

// Checks the two address tests of RegUtil and the pattern dialect that RegExp offers. The address
// slots and the semantics slot take their rows from the matching "_data" slots, while userPatterns
// is a single run without rows. The semantics rows pin down points where the dialect differs from
// the default behaviour of PCRE, the engine behind QRegularExpression, so a change in how patterns
// are translated shows up there first.
class TestRegExp : public QObject
{
    Q_OBJECT

private slots:
    void isUrl_data();
    void isUrl();
    void isWebDAVUrl_data();
    void isWebDAVUrl();
    void semantics_data();
    void semantics();
    void userPatterns();
};

void TestRegExp::isUrl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("http with port") << "http://192.168.1.2:8096" << true;
    QTest::newRow("upper-case scheme") << "HTTPS://host:8096" << true;
    QTest::newRow("ftp") << "ftp://files.example" << true;
    QTest::newRow("rtsp") << "rtsp://cam/stream" << true;
    QTest::newRow("nothing after the scheme") << "http://" << false;
    // The whole text has to fit, so white space after a valid beginning is enough to refuse it.
    QTest::newRow("space after the host") << "http://host x" << false;
    QTest::newRow("final line feed") << "http://a\n"
                                     << false;
    // White space here means Unicode white space; a test for ASCII blanks alone would let this row
    // and the next through.
    QTest::newRow("no-break space inside") << QString::fromUtf8("http://a\u00a0b") << false;
    QTest::newRow("ideographic space at the end") << QString::fromUtf8("http://a\u3000") << false;
    QTest::newRow("smb scheme") << "smb://nas/share" << false;
    QTest::newRow("leading space") << " http://host" << false;
    QTest::newRow("no scheme") << "host:8096" << false;
    QTest::newRow("empty") << "" << false;
}

void TestRegExp::isUrl()
{
    QFETCH(QString, text);
    QTEST(RegUtil::isUrl(text), "accepted");
}

void TestRegExp::isWebDAVUrl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("davs with path") << "davs://dav.example/remote.php/webdav" << true;
    QTest::newRow("only the beginning must match") << "https://dav.example more words" << true;
    QTest::newRow("upper-case scheme") << "HTTP://dav" << true;
    QTest::newRow("scheme with + - .") << "web+dav-1.x://h" << true;
    // Digits are allowed inside a scheme, as in the row above, but not as its first character.
    QTest::newRow("scheme starting with a digit") << "1dav://h" << false;
    QTest::newRow("nothing after the slashes") << "dav://" << false;
    QTest::newRow("white space right after the slashes") << "dav:// h" << false;
    QTest::newRow("no scheme") << "dav.example/webdav" << false;
}

void TestRegExp::isWebDAVUrl()
{
    QFETCH(QString, text);
    QTEST(RegUtil::isWebDAVUrl(text), "accepted");
}

void TestRegExp::semantics_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<bool>("matches");
    // By default PCRE lets $ match before a last line feed as well, which would accept "a\n".
    QTest::newRow("$ not before a final line feed") << "^a$"
                                                    << "a\n"
                                                    << false;
    QTest::newRow("$ at the end") << "^a$"
                                  << "a" << true;
    QTest::newRow("\\s matches no-break space") << "^\\s$" << QString::fromUtf8("\u00a0") << true;
    // The em space must count as white space inside a negated class too, not just where \s stands
    // alone.
    QTest::newRow("\\s inside a class is Unicode") << "^[^\\s]+$" << QString::fromUtf8("a\u2003b") << false;
    QTest::newRow("\\d is ASCII only") << "^\\d$" << QString::fromUtf8("\u0663") << false;
    QTest::newRow("\\w is ASCII only") << "^\\w$" << QString::fromUtf8("é") << false;
    // Since é is not a word character here, a boundary lies between the two letters; with Unicode
    // word characters there would be none.
    QTest::newRow("\\b between ASCII word and é") << "a\\b" << QString::fromUtf8("aé") << true;
    // PCRE by default takes a ] directly after [^ as a literal member, which would leave this
    // class unclosed.
    QTest::newRow("[^] matches a line feed") << "^a[^]b$"
                                             << "a\nb" << true;
    QTest::newRow("[] matches nothing") << "a[]"
                                        << "a" << false;
    QTest::newRow("\\u escape") << "^\\u0041$"
                                << "A" << true;
    QTest::newRow("$ literal inside a class") << "^[$]$"
                                              << "$" << true;
    QTest::newRow("escaped $ stays literal") << "^\\$5$"
                                             << "$5" << true;
    // hasMatch searches anywhere in the subject: without anchors, "E02" is found inside "S01E02".
    QTest::newRow("[E e] episode marks") << "[Ee]\\d{1,2}"
                                         << "S01E02" << true;
}

void TestRegExp::semantics()
{
    QFETCH(QString, pattern);
    QFETCH(QString, subject);
    const RegExp rx(pattern);
    // An invalid pattern matches nothing, so without this check a row expecting false would pass
    // for a pattern that did not even compile.
    QVERIFY2(rx.isValid(), qPrintable(rx.errorString()));
    QTEST(rx.hasMatch(subject), "matches");
}

void TestRegExp::userPatterns()
{
    // User patterns ignore case and may match inside a longer word, hence the hit in "SPOILERS".
    const RegExp word = RegExp::userPattern(u"spoiler");
    QVERIFY(word.hasMatch(QStringLiteral("NO SPOILERS")));
    QCOMPARE(word.replaceAll(QStringLiteral("a Spoiler b spoiler"), QStringLiteral("*")), QStringLiteral("a * b *"));

    // An invalid pattern is kept and matches nothing, not everything.
    const RegExp broken = RegExp::userPattern(u"(unclosed");
    QVERIFY(!broken.isValid());
    QVERIFY(!broken.hasMatch(QStringLiteral("(unclosed")));
    // The empty subject is tested separately because an empty pattern put in place of the broken
    // one would match it.
    QVERIFY(!broken.hasMatch(QString()));
    QCOMPARE(broken.replaceAll(QStringLiteral("keep"), QStringLiteral("x")), QStringLiteral("keep"));

    // Replacement text is literal: "$1" and "\\" are not expanded.
    QCOMPARE(RegExp(u"(b)").replaceAll(QStringLiteral("abc"), QStringLiteral("$1\\")), QStringLiteral("a$1\\c"));
}

// No GUI is needed, so a core application is enough. The .moc include after it is required because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestRegExp)
#include "tst_reg_exp.moc"
