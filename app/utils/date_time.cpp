/*
 * Implements a point in time with microsecond precision, held as a count since 1970-01-01T00:00
 * UTC plus a flag that says whether it is shown in UTC or local time. Fields and parsed text are
 * first turned into a wall-clock count by calendar arithmetic, then into an instant by taking off
 * the zone offset; fields() goes the opposite way, and the ISO text is built from it. Qt's date
 * classes are needed only for the local zone's rules and for conversion, as they stop at
 * milliseconds. Divisions that split a count round down, so times before 1970 work too.
 */
#include "utils/date_time.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <chrono>

namespace {

constexpr qint64 kUsPerSecond = 1'000'000;
constexpr qint64 kUsPerDay = 86'400 * kUsPerSecond;

qint64 floorDiv(qint64 a, qint64 b)
{
    // C++ division rounds toward zero, so -1 / 1000 gives 0; the correction makes it -1.
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

qint64 floorMod(qint64 a, qint64 b)
{
    // For a positive b the result lies in 0 to b - 1: one microsecond before midnight gives
    // 86,399,999,999 of the previous day, not -1.
    return a - floorDiv(a, b) * b;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
qint64 daysFromCivil(qint64 y, int m, int d)
{
    // Years are counted from March, which puts the leap day last; January and February therefore
    // belong to the year before.
    y -= m <= 2;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 is the number of days before that month: April
    // gives 155 / 5 = 31.
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01, so
    // 1970-01-01 itself comes out as 0.
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil, again with years starting in March. Day 0 becomes 719468: era 4,
// year 369 of the era, day 306 of that year, month index 10, and so 1970-01-01.
void civilFromDays(qint64 z, int &year, int &month, int &day)
{
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    // Taking the leap days out before dividing by 365 keeps the last day of an era, 146096, in
    // year 399; plain division would give 400.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2));
}

bool isLeap(qint64 y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, since it indexes the table; callers test it earlier in the same
// condition.
int daysInMonth(qint64 y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Offset of the local time zone from UTC at the given instant, in microseconds.
qint64 localOffsetAt(qint64 us)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(floorDiv(us, 1000), Qt::LocalTime);
    return qint64(local.offsetFromUtc()) * kUsPerSecond;
}

// The instant of a local wall-clock time given as microseconds since 1970-01-01T00:00 "on the
// wall". Times that fall into a daylight-saving gap are moved forward as the system does.
qint64 instantOfLocalWallTime(qint64 wallUs)
{
    const qint64 day = floorDiv(wallUs, kUsPerDay);
    const qint64 rem = floorMod(wallUs, kUsPerDay);
    const QDate date = QDate(1970, 1, 1).addDays(day);
    // QTime holds whole milliseconds; the microseconds left over are added back after the zone
    // conversion.
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(rem / 1000));
    const QDateTime local(date, time, Qt::LocalTime);
    if (!local.isValid())   // not expected; fall back to the offset at that instant
        return wallUs - localOffsetAt(wallUs);
    return local.toMSecsSinceEpoch() * 1000 + rem % 1000;
}

QString fourDigits(int n)
{
    const int absN = n < 0 ? -n : n;
    // The sign is added after padding, so -5 becomes "-0005".
    return (n < 0 ? QStringLiteral("-") : QString()) + QString::number(absN).rightJustified(4, u'0');
}

QString sixDigits(int n)
{
    const int absN = n < 0 ? -n : n;
    return (n < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(absN).rightJustified(6, u'0');
}

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

QString threeDigits(int n)
{
    return QString::number(n).rightJustified(3, u'0');
}

}   // namespace

// The count is an instant since the UTC epoch in both cases; the flag does not shift it and only
// decides how its fields are shown.
DateTime DateTime::fromMicrosecondsSinceEpoch(qint64 us, bool isUtc)
{
    return DateTime(us, isUtc);
}

DateTime DateTime::fromMillisecondsSinceEpoch(qint64 ms, bool isUtc)
{
    return DateTime(ms * 1000, isUtc);
}

// Stricter than parse(): hour 24 and second 60 are refused, and nothing out of range is carried
// over.
std::optional<DateTime> DateTime::fromFields(int year, int month, int day, int hour, int minute, int second,
                                             int microsecond, bool isUtc)
{
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || microsecond < 0
        || microsecond > 999'999)
        return std::nullopt;
    const qint64 wall = daysFromCivil(year, month, day) * kUsPerDay
        + ((qint64(hour) * 60 + minute) * 60 + second) * kUsPerSecond + microsecond;
    return DateTime(isUtc ? wall : instantOfLocalWallTime(wall), isUtc);
}

DateTime DateTime::now()
{
    return nowUtc().toLocal();
}

DateTime DateTime::nowUtc()
{
    using namespace std::chrono;
    const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return DateTime(qint64(us), true);
}

std::optional<DateTime> DateTime::parse(QStringView text)
{
    // Date, optional time, optional zone (the zone only after a time). Only ASCII digits.
    static const QRegularExpression rx(QStringLiteral(
        "^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"
        "(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"
        "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?\\z"));
    // The year group first takes up to six digits and gives some back when the rest does not fit:
    // "20240131" ends up as 2024, 01, 31. The closing \z, unlike $, refuses a trailing line feed.
    const QRegularExpressionMatch m = rx.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    // Groups that took no part count as 0, so a date alone means midnight.
    auto num = [&](int group) { return m.capturedView(group).isEmpty() ? 0 : m.capturedView(group).toInt(); };
    const int year = m.capturedView(1).toInt();   // accepts a leading sign
    const int month = num(2);
    const int day = num(3);
    const int hour = num(4);
    const int minute = num(5);
    const int second = num(6);
    int micro = 0;
    if (const QStringView frac = m.capturedView(7); !frac.isEmpty()) {
        // Six digits at most: the rest is below a microsecond and cut.
        const QStringView six = frac.left(6);
        micro = six.toInt();
        // Scales short fractions up to microseconds: ".5" gives 5, then five steps to 500000.
        for (qsizetype i = six.size(); i < 6; ++i)
            micro *= 10;
    }
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    // 24:00:00 (end of the day) and a leap second 60 are accepted and carried over.
    if (hour > 24 || minute > 59 || second > 60)
        return std::nullopt;
    if (hour == 24 && (minute != 0 || second != 0 || micro != 0))
        return std::nullopt;

    // Carrying needs no extra code: hour 24 adds a full day's microseconds, so 2024-01-31T24:00:00
    // lands on February 1 at 00:00.
    const qint64 wall = daysFromCivil(year, month, day) * kUsPerDay
        + ((qint64(hour) * 60 + minute) * 60 + second) * kUsPerSecond + micro;

    // Without a zone the text is local wall time and the result stays local; with any zone, even
    // "+02:00", the result is UTC and the offset is not kept.
    if (m.capturedView(8).isEmpty())
        return DateTime(instantOfLocalWallTime(wall), false);

    qint64 offsetUs = 0;
    // An empty sign group after a zone was found means "Z", which leaves the offset at 0.
    if (!m.capturedView(9).isEmpty()) {
        const int oh = num(10);
        const int om = num(11);
        if (oh > 23 || om > 59)
            return std::nullopt;
        offsetUs = (qint64(oh) * 60 + om) * 60 * kUsPerSecond;
        if (m.capturedView(9) == u"-")
            offsetUs = -offsetUs;
    }
    // A zone east of UTC is ahead of it, so its offset is subtracted: 01:00+02:00 is 23:00 UTC on
    // the day before.
    return DateTime(wall - offsetUs, true);
}

DateTime::Fields DateTime::fields() const
{
    // The offset is taken for this very instant, so summer and winter dates each get their own.
    const qint64 wall = _utc ? _us : _us + localOffsetAt(_us);
    const qint64 day = floorDiv(wall, kUsPerDay);
    qint64 rem = floorMod(wall, kUsPerDay);
    Fields f{};
    civilFromDays(day, f.year, f.month, f.day);
    f.microsecond = int(rem % kUsPerSecond);
    rem /= kUsPerSecond;
    f.second = int(rem % 60);
    rem /= 60;
    f.minute = int(rem % 60);
    f.hour = int(rem / 60);
    return f;
}

QString DateTime::toIso8601String() const
{
    const Fields f = fields();
    QString s;
    s.reserve(30);
    s += (f.year >= -9999 && f.year <= 9999) ? fourDigits(f.year) : sixDigits(f.year);
    s += u'-' + twoDigits(f.month) + u'-' + twoDigits(f.day) + u'T' + twoDigits(f.hour) + u':'
        + twoDigits(f.minute) + u':' + twoDigits(f.second) + u'.' + threeDigits(f.microsecond / 1000);
    // Milliseconds are written even when zero, the next three digits only when needed: 500000
    // gives ".500", 123456 gives ".123456".
    if (f.microsecond % 1000 != 0)
        s += threeDigits(f.microsecond % 1000);
    // Local times carry no suffix, and parse() reads text without a zone as local again.
    if (_utc)
        s += u'Z';
    return s;
}

qint64 DateTime::millisecondsSinceEpoch() const
{
    // Rounds down, so one microsecond before the epoch is millisecond -1, not 0.
    return floorDiv(_us, 1000);
}

QDateTime DateTime::toQDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), _utc ? Qt::UTC : Qt::LocalTime);
}

DateTime DateTime::fromQDateTime(const QDateTime &dt)
{
    const qint64 us = dt.toMSecsSinceEpoch() * 1000;
    // Only Qt::LocalTime stays local; a value with a fixed offset or a named zone keeps its
    // instant but is shown in UTC.
    return DateTime(us, dt.timeSpec() != Qt::LocalTime);
}
