// Locale-independent number texts.
#include <QTest>

#include "utils/number_text.h"

#include "optional_metatypes.h"

// Checks three conversions between numbers and text: reading an integer, writing a real with full
// precision, and writing a grouped number rounded to one decimal. Qt Test runs each test function
// once per row of the slot with the same name plus "_data". The rows carry input and expected
// result, so a new case is just a new row. QTEST looks the expected column up with the type of the
// computed value, so the column type must equal the function's return type.
class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    void parseInt_data();
    void parseInt();
    void real_data();
    void real();
    void grouped_data();
    void grouped();
};

void TestNumberText::parseInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("value");
    using O = std::optional<qint64>;

    QTest::newRow("plain") << "1234" << O(1234);
    QTest::newRow("white space around") << " \t42\n"
                                        << O(42);
    // With octal reading this would give 83.
    QTest::newRow("leading zero is decimal, not octal") << "0123" << O(123);
    QTest::newRow("plus sign") << "+7" << O(7);
    QTest::newRow("minus sign") << "-7" << O(-7);
    QTest::newRow("hex") << "0x1F" << O(31);
    QTest::newRow("hex upper X, negative") << "-0X10" << O(-16);
    QTest::newRow("int64 max") << "9223372036854775807" << O(std::numeric_limits<qint64>::max());
    // The magnitude is one more than the largest qint64, so reading the digits as a positive
    // number and negating afterwards would fail here.
    QTest::newRow("int64 min") << "-9223372036854775808" << O(std::numeric_limits<qint64>::min());
    // One above the maximum: the result is empty, neither wrapped nor clamped.
    QTest::newRow("overflow") << "9223372036854775808" << O();
    QTest::newRow("empty") << "" << O();
    QTest::newRow("sign only") << "-" << O();
    QTest::newRow("hex prefix only") << "0x" << O();
    QTest::newRow("imdb id") << "tt1234567" << O();
    QTest::newRow("inner space") << "12 34" << O();
    QTest::newRow("real") << "1.5" << O();
    // Full-width digits are digits to Unicode, yet only ASCII ones count.
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("１２") << O();
}

void TestNumberText::parseInt()
{
    QFETCH(QString, text);
    QTEST(parseIntText(text), "value");
}

void TestNumberText::real_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 24.0 << "24.0";
    QTest::newRow("fraction") << 23.976 << "23.976";
    // The sum is not the double nearest to 0.3, so all 17 digits are needed to read the same value
    // back.
    QTest::newRow("shortest round trip") << 0.1 + 0.2 << "0.30000000000000004";
    QTest::newRow("negative") << -1.5 << "-1.5";
    QTest::newRow("zero") << 0.0 << "0.0";
    QTest::newRow("large whole") << 1e20 << "100000000000000000000.0";
    // Plain notation still holds at 1e20 and gives way to an exponent at 1e21; below, 0.000001 is
    // plain and 1.5e-7 is not.
    QTest::newRow("exponent above") << 1e21 << "1e+21";
    QTest::newRow("small") << 0.000001 << "0.000001";
    QTest::newRow("exponent below") << 1.5e-7 << "1.5e-7";
    // Comparing texts makes this row possible, since NaN is not equal to itself.
    QTest::newRow("nan") << std::nan("") << "NaN";
}

void TestNumberText::real()
{
    QFETCH(double, value);
    QTEST(formatReal(value), "text");
}

void TestNumberText::grouped_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("small whole") << 500.0 << "500";
    QTest::newRow("thousands grouped") << 1023.0 << "1,023";
    QTest::newRow("millions grouped") << 1234567.0 << "1,234,567";
    QTest::newRow("one decimal") << 1.5 << "1.5";
    QTest::newRow("rounded to one decimal") << 117.73756885528564 << "117.7";
    // 7.25 is exact in binary, a true tie; rounding half to even would give 7.2.
    QTest::newRow("half rounds up") << 7.25 << "7.3";
    // The double nearest to 0.15 lies slightly below it, so rounding the binary value would give
    // 0.1. The expected 0.2 needs rounding by the decimal digits.
    QTest::newRow("decimal half rounds up") << 0.15 << "0.2";
    QTest::newRow("rounds up to whole") << 0.95367431640625 << "1";
    QTest::newRow("carry into grouping") << 1023.999 << "1,024";
    // Rounding has to come before grouping: 999.96 has three whole digits, but its rounded value
    // 1000.0 needs a separator.
    QTest::newRow("carry adds a digit") << 999.96 << "1,000";
    QTest::newRow("zero decimal left out") << 4.0 << "4";
    QTest::newRow("below half rounds down") << 4.04 << "4";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative") << -1234.56 << "-1,234.6";
}

void TestNumberText::grouped()
{
    QFETCH(double, value);
    QTEST(formatGroupedNumber(value), "text");
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_number_text.moc"
