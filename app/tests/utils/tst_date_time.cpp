// Timestamps with microseconds: reading and writing ISO-8601 texts.
#include <QTest>

#include "utils/date_time.h"

// Qt Test calls initTestCase before the other slots, so the parses and conversions below already
// see the Berlin zone. A slot ending in _data fills the table for the slot of the same name
// without that ending, which then runs once per row.
class TestDateTime : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void parseUtc_data();
    void parseUtc();
    void rejectsMalformed_data();
    void rejectsMalformed();
    void localValues();
    void equalityAndHash();
    void qdateTimeConversion();
};

// Without a fixed zone the local times expected in localValues would depend on the machine that
// runs the test.
void TestDateTime::initTestCase()
{
    // A zone with daylight saving time, so that local conversions are not plain UTC.
    qputenv("TZ", "Europe/Berlin");
}

// Each row gives a text, the instant it means and the one form in which that instant is written
// back. Many input forms share base, so they must all lead to the same instant.
void TestDateTime::parseUtc_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("us");   // microseconds since the epoch
    QTest::addColumn<QString>("written");

    // The LL suffix makes this a 64-bit multiplication; the product, about 1.7e15, does not fit in
    // 32 bits.
    const qint64 base = 1714558830LL * 1000000;   // 2024-05-01T10:20:30Z
    QTest::newRow("Z, no fraction") << "2024-05-01T10:20:30Z" << base << "2024-05-01T10:20:30.000Z";
    QTest::newRow("milliseconds") << "2024-05-01T10:20:30.5Z" << base + 500000 << "2024-05-01T10:20:30.500Z";
    QTest::newRow("microseconds kept") << "2024-05-01T10:20:30.000001Z" << base + 1 << "2024-05-01T10:20:30.000001Z";
    // Digits after the sixth are cut, not rounded: .1234567 gives 123456 microseconds, where
    // rounding would give 123457.
    QTest::newRow("seventh digit cut") << "2024-05-01T10:20:30.1234567Z" << base + 123456 << "2024-05-01T10:20:30.123456Z";
    // The offset is subtracted to reach UTC: 12:20:30 minus two hours is 10:20:30.
    QTest::newRow("positive offset") << "2024-05-01T12:20:30+02:00" << base << "2024-05-01T10:20:30.000Z";
    QTest::newRow("negative offset no colon") << "2024-05-01T05:20:30-0500" << base << "2024-05-01T10:20:30.000Z";
    QTest::newRow("offset hours only") << "2024-05-01T18:20:30+08" << base << "2024-05-01T10:20:30.000Z";
    // Taking 14 hours from 00:20:30 on 2 May leads back to 10:20:30 on 1 May, so the date has to
    // change with the time.
    QTest::newRow("offset crossing the day") << "2024-05-02T00:20:30+14:00" << base << "2024-05-01T10:20:30.000Z";
    QTest::newRow("space separator, comma fraction") << "2024-05-01 10:20:30,25z" << base + 250000 << "2024-05-01T10:20:30.250Z";
    QTest::newRow("basic format") << "20240501T102030Z" << base << "2024-05-01T10:20:30.000Z";
    // Missing seconds count as zero, which is 30 seconds, or 30000000 microseconds, before base.
    QTest::newRow("minutes only") << "2024-05-01T10:20Z" << base - 30000000 << "2024-05-01T10:20:00.000Z";
    // For -1 the split into seconds and fraction must round down, to second -1 and fraction
    // 999999. Cutting toward zero would leave second 0 with a negative fraction.
    QTest::newRow("before 1970") << "1969-12-31T23:59:59.999999Z" << qint64(-1) << "1969-12-31T23:59:59.999999Z";
    QTest::newRow("leap day") << "2024-02-29T00:00:00Z" << 1709164800LL * 1000000 << "2024-02-29T00:00:00.000Z";
    // 24:00 is the start of the next day and is written in that form, as 00:00 on 1 May.
    QTest::newRow("end of day 24:00") << "2024-04-30T24:00:00Z" << 1714521600LL * 1000000 << "2024-05-01T00:00:00.000Z";
    QTest::newRow("year below 1000") << "0099-01-01T00:00:00Z" << qint64(-59042995200LL) * 1000000 << "0099-01-01T00:00:00.000Z";
    QTest::newRow("six-digit year") << "+010000-01-01T00:00:00Z" << qint64(253402300800LL) * 1000000 << "+010000-01-01T00:00:00.000Z";
}

void TestDateTime::parseUtc()
{
    QFETCH(QString, text);
    QFETCH(qint64, us);
    QFETCH(QString, written);
    const auto dt = DateTime::parse(text);
    // QVERIFY leaves the slot on failure, so dt is not dereferenced below when parse gave nothing.
    QVERIFY(dt);
    QVERIFY(dt->isUtc());
    QCOMPARE(dt->microsecondsSinceEpoch(), us);
    QCOMPARE(dt->toIso8601String(), written);
    QCOMPARE(DateTime::parse(written), dt);
}

void TestDateTime::rejectsMalformed_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("words") << "yesterday";
    QTest::newRow("month 13") << "2024-13-01T00:00:00Z";
    QTest::newRow("30 February") << "2024-02-30T00:00:00Z";
    // A date without a time is a valid form, as localValues shows, so this text fails on the
    // calendar alone.
    QTest::newRow("29 February of a common year") << "2023-02-29";
    QTest::newRow("hour 25") << "2024-05-01T25:00:00Z";
    // Hour 24 is accepted with zero minutes, as in parseUtc_data, but not with 30.
    QTest::newRow("24:30") << "2024-05-01T24:30:00Z";
    QTest::newRow("minute 60") << "2024-05-01T10:60:00Z";
    QTest::newRow("zone without time") << "2024-05-01Z";
    // A regular expression ending in a plain $ would let this through, since $ also matches before
    // a final line feed.
    QTest::newRow("trailing line feed") << "2024-05-01T10:20:30Z\n";
    QTest::newRow("trailing text") << "2024-05-01T10:20:30Zx";
    // QChar::isDigit is true for these full-width digits, so a digit check has to compare with '0'
    // to '9'.
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("２０２４-05-01");
    QTest::newRow("offset hour 24") << "2024-05-01T10:20:30+24:00";
}

void TestDateTime::rejectsMalformed()
{
    QFETCH(QString, text);
    QVERIFY(!DateTime::parse(text));
}

void TestDateTime::localValues()
{
    // Summer time in Berlin is UTC+2: a zoneless text is read as local wall-clock time.
    const auto summer = DateTime::parse(u"2024-05-01T12:20:30.123456");
    QVERIFY(summer);
    QVERIFY(!summer->isUtc());
    QCOMPARE(summer->microsecondsSinceEpoch(), 1714558830LL * 1000000 + 123456);
    QCOMPARE(summer->toIso8601String(), QStringLiteral("2024-05-01T12:20:30.123456"));
    QCOMPARE(summer->toUtc().toIso8601String(), QStringLiteral("2024-05-01T10:20:30.123456Z"));

    // A date alone means local midnight. Berlin is at UTC+1 in January, so midnight on the 15th is
    // 23:00 UTC on the 14th.
    const auto winter = DateTime::parse(u"2024-01-15");
    QVERIFY(winter);
    QCOMPARE(winter->toUtc().toIso8601String(), QStringLiteral("2024-01-14T23:00:00.000Z"));

    const DateTime utc = *DateTime::parse(u"2024-05-01T10:20:30Z");
    QCOMPARE(utc.toLocal().toIso8601String(), QStringLiteral("2024-05-01T12:20:30.000"));
    QCOMPARE(utc.toLocal().fields().hour, 12);

    // The final false asks for a local value; with true, the comparison with summer would fail
    // even for the same instant.
    const auto fromFields = DateTime::fromFields(2024, 5, 1, 12, 20, 30, 123456, false);
    QCOMPARE(fromFields, summer);
    QVERIFY(!DateTime::fromFields(2024, 2, 30));
}

void TestDateTime::equalityAndHash()
{
    const DateTime utc = *DateTime::parse(u"2024-05-01T10:20:30Z");
    const DateTime sameInstant = *DateTime::parse(u"2024-05-01T12:20:30+02:00");
    QCOMPARE(utc, sameInstant);
    // Equal values must have equal hashes, or a QHash would not find a key under its equal.
    QCOMPARE(qHash(utc), qHash(sameInstant));
    // The same instant as local time is a different value.
    QVERIFY(utc != utc.toLocal());
    QVERIFY(utc.toLocal().toUtc() == utc);
    QVERIFY(utc.addMicroseconds(1) != utc);
    QVERIFY(utc.isBefore(utc.addMicroseconds(1)));
}

void TestDateTime::qdateTimeConversion()
{
    const DateTime dt = *DateTime::parse(u"2024-05-01T10:20:30.123456Z");
    const QDateTime q = dt.toQDateTime();
    QCOMPARE(q.timeSpec(), Qt::UTC);
    // QDateTime counts whole milliseconds, so 123456 microseconds arrive as 123.
    QCOMPARE(q.toMSecsSinceEpoch(), 1714558830123LL);

    // An offset value is one instant: it becomes UTC.
    const QDateTime withOffset(QDate(2024, 5, 1), QTime(18, 20, 30), Qt::OffsetFromUTC, 8 * 3600);
    const DateTime fromOffset = DateTime::fromQDateTime(withOffset);
    QVERIFY(fromOffset.isUtc());
    QCOMPARE(fromOffset.toIso8601String(), QStringLiteral("2024-05-01T10:20:30.000Z"));

    const DateTime fromLocal = DateTime::fromQDateTime(QDateTime(QDate(2024, 5, 1), QTime(12, 20, 30), Qt::LocalTime));
    QVERIFY(!fromLocal.isUtc());
    QCOMPARE(fromLocal.toIso8601String(), QStringLiteral("2024-05-01T12:20:30.000"));

    const DateTime now = DateTime::now();
    QVERIFY(!now.isUtc());
    // The two clocks are read one after the other, so the test allows a minute between them
    // instead of asking for equality.
    QVERIFY(qAbs(now.millisecondsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()) < 60000);
}

QTEST_GUILESS_MAIN(TestDateTime)
#include "tst_date_time.moc"
