// Readable sizes, ticks and durations, list helpers.
#include <QTest>

#include "models/extension.h"

using namespace std::chrono_literals;

// Pins the text, tick and list results of the formatting and conversion helpers, mostly through
// tables of edge values. For a table-driven test, Qt Test runs the function ending in _data first,
// then calls the matching test once per row, and QFETCH reads that row's columns by name and exact
// type. The declaration here lets an optional int be such a column, so a row can either leave the
// size unit open or force one. The tick checks and list checks use literal values in the test body
// instead. No state passes from one test to the next.
Q_DECLARE_METATYPE(std::optional<int>)

class TestExtension : public QObject
{
    Q_OBJECT

private slots:
    void readableSizes_data();
    void readableSizes();
    void ticksToDurations_data();
    void ticksToDurations();
    void durationsAndDatesToTicks();
    void clampDuration_data();
    void clampDuration();
    void listHelpers();
};

void TestExtension::readableSizes_data()
{
    QTest::addColumn<bool>("bitRate");
    QTest::addColumn<double>("value");
    QTest::addColumn<std::optional<int>>("digitGroups");
    QTest::addColumn<QString>("text");
    // A typed empty optional is needed because each streamed value must have its column's type,
    // which a bare std::nullopt does not.
    const std::optional<int> none;

    QTest::newRow("bytes") << false << 500.0 << none << "500 B";
    QTest::newRow("bytes grouped") << false << 1023.0 << none << "1,023 B";
    QTest::newRow("one KB") << false << 1024.0 << none << "1 KB";
    QTest::newRow("one and a half KB") << false << 1536.0 << none << "1.5 KB";
    // The unit is chosen before rounding: 1048575 / 1024 is 1023.999, which rounds to 1,024 but
    // stays in KB.
    QTest::newRow("just below a MB rounds to 1,024 KB") << false << 1048575.0 << none << "1,024 KB";
    QTest::newRow("ten MB") << false << 10485760.0 << none << "10 MB";
    QTest::newRow("2^30 bytes fall one unit lower") << false << 1073741824.0 << none << "1,024 MB";
    QTest::newRow("2^40 bytes") << false << 1099511627776.0 << none << "1 TB";
    QTest::newRow("1024^5 bytes stay in TB") << false << 1125899906842624.0 << none << "1,024 TB";
    QTest::newRow("fraction rounded") << false << 123456789.0 << none << "117.7 MB";
    // Position 3 counts from B at 0, so it forces GB: 5000000000 / 2^30 is 4.657, shown with one
    // decimal as 4.7.
    QTest::newRow("fixed GB") << false << 5000000000.0 << std::optional(3) << "4.7 GB";
    QTest::newRow("fixed GB whole") << false << 4294967296.0 << std::optional(3) << "4 GB";
    // Zero and negative values give a bare 0 with no space before the unit, unlike the other rows.
    QTest::newRow("zero") << false << 0.0 << none << "0B";
    QTest::newRow("zero fixed GB") << false << 0.0 << std::optional(3) << "0GB";
    QTest::newRow("negative counts as zero") << false << -5.0 << none << "0B";
    QTest::newRow("beyond TB stays in TB") << false << 1024.0 * 1024 * 1024 * 1024 * 1024 * 2 << none << "2,048 TB";
    // A position outside the unit list falls back to the automatic choice, so 2048 with position 9
    // reads the same as 2048 with none.
    QTest::newRow("unit position out of range is ignored") << false << 2048.0 << std::optional(9) << "2 KB";
    QTest::newRow("negative unit position is ignored") << false << 1536.0 << std::optional(-1) << "1.5 KB";
    QTest::newRow("below one byte") << false << 0.5 << none << "0.5 B";
    // Bit rates also divide by 1024 per step: 8000000 / 1048576 is 7.63, hence 7.6 and not 8.
    QTest::newRow("bit rate Mbps") << true << 8000000.0 << std::optional(2) << "7.6 Mbps";
    QTest::newRow("bit rate exact Mbps") << true << 1048576.0 << std::optional(2) << "1 Mbps";
    QTest::newRow("bit rate 0.95 rounds up") << true << 1000000.0 << std::optional(2) << "1 Mbps";
    QTest::newRow("bit rate Kbps") << true << 1500.0 << none << "1.5 Kbps";
    QTest::newRow("bit rate zero") << true << 0.0 << std::optional(2) << "0Mbps";
}

void TestExtension::readableSizes()
{
    QFETCH(bool, bitRate);
    QFETCH(double, value);
    QFETCH(std::optional<int>, digitGroups);
    // Only the bit rate path takes a whole number, so fractions such as 0.5 can be tested for file
    // sizes alone.
    const QString text = bitRate ? FileFormatter::readableBitRateSize(qint64(value), digitGroups)
                                 : FileFormatter::readableFileSize(value, digitGroups);
    QTEST(text, "text");
}

void TestExtension::ticksToDurations_data()
{
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<qint64>("microseconds");
    // One tick is a tenth of a microsecond, so 36000000000 ticks are 3600000000 microseconds.
    QTest::newRow("one hour") << qint64(36000000000) << qint64(3600000000);
    QTest::newRow("one microsecond") << qint64(15) << qint64(1);
    // -15 / 10 is -1.5. Cutting gives -1, where rounding down would give -2.
    QTest::newRow("minus one microsecond, cut toward zero") << qint64(-15) << qint64(-1);
    QTest::newRow("below a microsecond") << qint64(9) << qint64(0);
    QTest::newRow("zero") << qint64(0) << qint64(0);
}

void TestExtension::ticksToDurations()
{
    QFETCH(qint64, ticks);
    QFETCH(qint64, microseconds);
    QCOMPARE(DurationExtension::createInTimeTicks(ticks).count(), microseconds);
}

void TestExtension::durationsAndDatesToTicks()
{
    // A millisecond is 10000 ticks, so 1500 ms gives 15000000, and the sign is kept for negative
    // durations.
    QCOMPARE(DurationExtension::inTimeTicks(1500ms), 15000000);
    QCOMPARE(DurationExtension::inTimeTicks(-2s), -20000000);
    // Counted from 1970 in UTC, whatever the value's zone.
    const DateTime dt = *DateTime::parse(u"1970-01-01T00:00:01.000001Z");
    // One second gives 10000000 ticks and the extra microsecond adds 10, which shows that
    // precision below a millisecond survives.
    QCOMPARE(DateTimeExtension::inTimeTicks(dt), 10000010);
    QCOMPARE(DateTimeExtension::inTimeTicks(dt.toLocal()), 10000010);
}

void TestExtension::clampDuration_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("negative gives zero") << qint64(-1) << qint64(0);
    QTest::newRow("over the maximum gives the maximum") << qint64(660) << qint64(600);
    QTest::newRow("at the maximum") << qint64(600) << qint64(600);
    QTest::newRow("inside") << qint64(42) << qint64(42);
}

void TestExtension::clampDuration()
{
    QFETCH(qint64, seconds);
    QFETCH(qint64, expected);
    // The caller passes only the upper bound, here 600 seconds. The lower bound is zero, as the -1
    // row shows.
    QCOMPARE(DurationExtension::clamp(std::chrono::seconds(seconds), 10min), Duration(std::chrono::seconds(expected)));
}

void TestExtension::listHelpers()
{
    const QList<int> three{1, 2, 3};
    QCOMPARE(ListExtension::getOrNull(three, 0), 1);
    QCOMPARE(ListExtension::getOrNull(three, 2), 3);
    // An index equal to the size, a negative index and a missing index all give an empty result
    // instead of an out-of-range access.
    QVERIFY(!ListExtension::getOrNull(three, 3));
    QVERIFY(!ListExtension::getOrNull(three, -1));
    QVERIFY(!ListExtension::getOrNull(three, std::nullopt));

    // Separators go between elements only, so n elements become 2n - 1, and lists of one or none
    // come back unchanged.
    QCOMPARE(ListExtension::joinList(three, 0), (QList<int>{1, 0, 2, 0, 3}));
    QCOMPARE(ListExtension::joinList(QList<int>{7}, 0), QList<int>{7});
    QCOMPARE(ListExtension::joinList(QList<int>{}, 0), QList<int>{});
    // The separator is the same object each time (shared pointers compare by identity).
    const auto sep = std::make_shared<int>(0);
    const auto joined = ListExtension::joinList(QList<std::shared_ptr<int>>{std::make_shared<int>(1), std::make_shared<int>(2), std::make_shared<int>(3)}, sep);
    QCOMPARE(joined.size(), 5);
    QCOMPARE(joined.at(1), sep);
    QCOMPARE(joined.at(3), sep);
}

QTEST_GUILESS_MAIN(TestExtension)
#include "tst_extension.moc"
