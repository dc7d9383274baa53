#pragma once
// A point in time with microsecond resolution, as the media servers write it.
//
// QDateTime keeps milliseconds only; server timestamps carry up to seven fraction digits, and a
// timestamp read and written back must come out the same. DateTime keeps the microseconds since
// 1970-01-01T00:00:00Z and whether the value is meant as UTC or as local time.

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <chrono>
#include <optional>

class DateTime
{
public:
    // 1970-01-01T00:00:00Z.
    DateTime() = default;

    static DateTime fromMicrosecondsSinceEpoch(qint64 us, bool isUtc = false);
    static DateTime fromMillisecondsSinceEpoch(qint64 ms, bool isUtc = false);
    // The calendar fields in UTC, or in the local time zone when `isUtc` is false.
    // Fields out of range (month 13, 30 February, hour 24) give none.
    static std::optional<DateTime> fromFields(int year, int month, int day, int hour = 0, int minute = 0,
                                              int second = 0, int microsecond = 0, bool isUtc = false);
    static DateTime now();   // local
    static DateTime nowUtc();

    // ISO-8601: a date ("2024-05-01" or "20240501"), optionally " " or "T" and a time
    // ("10:20", "10:20:30", "102030", fraction after "." or ","), optionally a zone ("Z" or an
    // offset "+08:00", "+0800", "+08"). A value with a zone becomes UTC, one without is local time.
    // Fraction digits beyond the sixth are cut. Anything else, or a field out of range, gives none.
    static std::optional<DateTime> parse(QStringView text);

    // "2024-05-01T10:20:30.000Z": four-digit year (six digits and a sign outside 0..9999), three
    // millisecond digits, three more when the microseconds are not zero, "Z" only for UTC.
    QString toIso8601String() const;

    qint64 microsecondsSinceEpoch() const { return _us; }
    qint64 millisecondsSinceEpoch() const;   // floored
    bool isUtc() const { return _utc; }

    DateTime toUtc() const { return DateTime(_us, true); }
    DateTime toLocal() const { return DateTime(_us, false); }
    DateTime addMicroseconds(qint64 us) const { return DateTime(_us + us, _utc); }
    DateTime add(std::chrono::microseconds d) const { return DateTime(_us + d.count(), _utc); }
    // this - other, whatever the zones.
    std::chrono::microseconds difference(const DateTime &other) const
    {
        return std::chrono::microseconds(_us - other._us);
    }

    // Calendar fields in the value's own zone (local time for a local value).
    struct Fields
    {
        int year, month, day, hour, minute, second, microsecond;
    };
    Fields fields() const;

    // Milliseconds are kept, the remaining microseconds dropped; the result is in UTC or local time as isUtc() says.
    QDateTime toQDateTime() const;
    // A UTC QDateTime gives a UTC value, a local one a local value; a value with an offset or a
    // time zone is one instant and becomes UTC.
    static DateTime fromQDateTime(const QDateTime &dt);

    // Same instant and same UTC flag.
    bool operator==(const DateTime &other) const = default;
    // Orders by instant only: negative, 0 or positive.
    int compareTo(const DateTime &other) const { return _us < other._us ? -1 : (_us > other._us ? 1 : 0); }
    bool isBefore(const DateTime &other) const { return _us < other._us; }
    bool isAfter(const DateTime &other) const { return _us > other._us; }

private:
    DateTime(qint64 us, bool utc)
        : _us(us), _utc(utc) {}

    qint64 _us = 0;
    bool _utc = true;
};

inline size_t qHash(const DateTime &d, size_t seed = 0) noexcept
{
    return qHashMulti(seed, d.microsecondsSinceEpoch(), d.isUtc());
}
