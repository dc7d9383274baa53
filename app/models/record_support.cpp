/*
 * Parses server dates leniently, compares and hashes raw JSON, and reads single record fields by
 * the type of the member they fill. A date goes to the strict parser first; a text it rejects is
 * taken apart by a pattern and rebuilt with day arithmetic that lets fields roll over. Equality
 * and hash must change together, because equal values have to hash alike.
 */
#include "models/record_support.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <functional>

namespace records {

namespace {

// Days from 1970-01-01 to the given proleptic Gregorian date (month 1..12, any day count).
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d)
{
    // Counts the year from March, so the leap day comes last and one formula covers the month
    // lengths. For 1970-01-01 the year becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and 4
    // * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Rounds toward minus infinity where C++ division rounds toward zero: floorDiv(-1, 12) is -1, not
// 0. Month 0 of year 0 needs this to land in December of year -1.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

}   // namespace

std::optional<DateTime> parseDateTimeLenient(QStringView text)
{
    if (auto strict = DateTime::parse(text))
        return strict;

    // The ISO-8601 shape with every field taken as a plain number, so that a field out of its
    // range can roll over instead of failing.
    const QRegularExpression shape(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const auto m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    // Groups missing from the text are empty and convert to 0, so a bare date means midnight. The
    // pattern takes a zone only after a time, so that midnight is local.
    const qint64 year = m.capturedView(1).toLongLong();
    const qint64 month = m.capturedView(2).toLongLong();
    const qint64 day = m.capturedView(3).toLongLong();
    const qint64 hour = m.capturedView(4).toLongLong();
    const qint64 minute = m.capturedView(5).toLongLong();
    const qint64 second = m.capturedView(6).toLongLong();
    // Cut or padded to six digits to count microseconds: "5" becomes 500000 and "1234567" becomes
    // 123456, without rounding.
    QString fraction = m.captured(7).left(6);
    while (fraction.size() < 6)
        fraction.append(QLatin1Char('0'));
    const qint64 micro = fraction.toLongLong();

    // Month 0 is December of the year before, month 13 January of the next.
    const qint64 monthIndex = year * 12 + (month - 1);
    const qint64 normYear = floorDiv(monthIndex, 12);
    const qint64 normMonth = monthIndex - normYear * 12 + 1;
    // Adding the day count to the first of the month lets it roll over: 2023-02-30 is 1 February
    // plus 29 days, 2 March.
    const qint64 days = daysFromCivil(normYear, normMonth, 1) + (day - 1);
    const qint64 secondsOfDay = (hour * 60 + minute) * 60 + second;

    const bool hasZone = !m.capturedView(8).isEmpty();
    if (hasZone) {
        qint64 offsetMinutes = 0;
        if (!m.capturedView(9).isEmpty()) {
            offsetMinutes = m.capturedView(10).toLongLong() * 60 + m.capturedView(11).toLongLong();
            if (m.capturedView(9) == u"-")
                offsetMinutes = -offsetMinutes;
        }
        // The fields are in the text's own zone, so the offset is subtracted to reach UTC:
        // 12:00+02:00 is 10:00 UTC.
        const qint64 seconds = days * 86400 + secondsOfDay - offsetMinutes * 60;
        return DateTime::fromMicrosecondsSinceEpoch(seconds * 1000000 + micro, true);
    }

    // Local time: the rolled-over calendar day and time of day in the local zone.
    const qint64 totalDays = days + floorDiv(secondsOfDay, 86400);
    // 24:30 is 88200 seconds: one whole day went to the date above and 1800 seconds stay, since
    // QTime holds less than 24 hours.
    const qint64 timeOfDay = secondsOfDay - floorDiv(secondsOfDay, 86400) * 86400;
    const QDate date = QDate(1970, 1, 1).addDays(totalDays);
    if (!date.isValid())
        return std::nullopt;
    const QDateTime local(date, QTime::fromMSecsSinceStartOfDay(int(timeOfDay * 1000)), Qt::LocalTime);
    if (!local.isValid())
        return std::nullopt;
    // QDateTime resolves only to milliseconds, so it is built from whole seconds and the
    // microseconds are added afterwards.
    return DateTime::fromMicrosecondsSinceEpoch(local.toMSecsSinceEpoch() * 1000 + micro, false);
}

DateTime readDateTime(const Json &value)
{
    const QString text = json::toQString(value);
    if (auto dt = parseDateTimeLenient(text))
        return *dt;
    throw JsonError("invalid date format: \"" + text.toStdString() + "\"");
}

// ---- JSON values --------------------------------------------------------------------------

bool jsonEquals(const Json &a, const Json &b)
{
    if (a.is_object() && b.is_object()) {
        // With equal sizes, finding each key of a in b proves the key sets equal, so no second
        // pass over b is needed.
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto found = b.find(it.key());
            if (found == b.end() || !jsonEquals(it.value(), *found))
                return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (!jsonEquals(a[i], b[i]))
                return false;
        }
        return true;
    }
    return a == b;
}

size_t jsonHash(const Json &value, size_t seed)
{
    switch (value.type()) {
    case Json::value_t::null:
        return combine(seed, 0x6e756c6c);
    case Json::value_t::boolean:
        return combine(seed, value.get<bool>() ? 0x74 : 0x66);
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: {
        // 1 and 1.0 compare equal, so both must hash as the same double, and -0.0 is turned into
        // 0.0 for the same reason. Large integers that round to one double merely collide.
        const double d = value.get<double>();
        return combine(seed, qHash(d == 0.0 ? 0.0 : d));
    }
    case Json::value_t::string:
        return combine(seed, std::hash<std::string>()(value.get_ref<const std::string &>()));
    case Json::value_t::array: {
        size_t h = combine(seed, value.size());
        for (const Json &element : value)
            h = jsonHash(element, h);
        return h;
    }
    case Json::value_t::object: {
        // A sum does not depend on the order of the keys.
        size_t sum = 0;
        // The key's hash seeds the hash of its value, which ties each value to its key inside the
        // sum.
        for (auto it = value.begin(); it != value.end(); ++it)
            sum += jsonHash(it.value(), std::hash<std::string>()(it.key()));
        return combine(combine(seed, 0x6f626a), sum);
    }
    default:
        return combine(seed, value.size());
    }
}

// ---- reading one field --------------------------------------------------------------------

void readField(const json::ObjectReader &r, std::string_view key, QString &out)
{
    out = r.getString(key);
}
// The optional overloads here are not templates, so they win over the header's std::optional<T>
// template, which would call T::fromJson.
void readField(const json::ObjectReader &r, std::string_view key, std::optional<QString> &out)
{
    out = r.optString(key);
}
void readField(const json::ObjectReader &r, std::string_view key, qint64 &out)
{
    out = r.getInt(key);
}
void readField(const json::ObjectReader &r, std::string_view key, std::optional<qint64> &out)
{
    out = r.optInt(key);
}
void readField(const json::ObjectReader &r, std::string_view key, double &out)
{
    out = r.getDouble(key);
}
void readField(const json::ObjectReader &r, std::string_view key, std::optional<double> &out)
{
    out = r.optDouble(key);
}
void readField(const json::ObjectReader &r, std::string_view key, bool &out)
{
    out = r.getBool(key);
}
void readField(const json::ObjectReader &r, std::string_view key, std::optional<bool> &out)
{
    out = r.optBool(key);
}
void readField(const json::ObjectReader &r, std::string_view key, QStringList &out)
{
    out = r.getStringList(key);
}
void readField(const json::ObjectReader &r, std::string_view key, std::optional<QStringList> &out)
{
    out = r.optStringList(key);
}
void readField(const json::ObjectReader &r, std::string_view key, std::optional<DateTime> &out)
{
    out = r.optWith<DateTime>(key, readDateTime);
}
void readField(const json::ObjectReader &r, std::string_view key, std::optional<Json> &out)
{
    const Json *v = r.raw(key);
    out = v ? std::optional<Json>(*v) : std::nullopt;
}

}   // namespace records
