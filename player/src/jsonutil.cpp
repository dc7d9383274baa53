/*
 * Reads typed values from JSON without reporting errors. The plain readers fall back to the
 * caller's default on a missing key or wrong type. The optional ones first ask jsonPresent():
 * missing or null gives nullopt, but a present value of the wrong type gives the plain reader's
 * default.
 */
#include "jsonutil.h"

#include <cmath>
#include <limits>

// QJsonValue::toInt also returns def for a fraction such as 12.5, which jsonInt64 cuts to 12.
int jsonInt(const QJsonObject &o, const QString &key, int def)
{
    return o.value(key).toInt(def);
}

// Non-numbers and NaN give 0. JSON numbers pass through a double, so integers are exact only up to
// 2^53.
qint64 jsonValueToInt64(const QJsonValue &v)
{
    const double d = v.toDouble(0.0);
    if (std::isnan(d))
        return 0;
    // Casting a double outside the 64-bit range is undefined; saturate instead.
    if (d >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(d);
}

qint64 jsonInt64(const QJsonObject &o, const QString &key, qint64 def)
{
    const QJsonValue v = o.value(key);
    // Needed because jsonValueToInt64() would turn a non-number into 0 and lose def.
    if (!v.isDouble())
        return def;
    return jsonValueToInt64(v);
}

double jsonDouble(const QJsonObject &o, const QString &key, double def)
{
    return o.value(key).toDouble(def);
}

bool jsonBool(const QJsonObject &o, const QString &key, bool def)
{
    return o.value(key).toBool(def);
}

QString jsonString(const QJsonObject &o, const QString &key, const QString &def)
{
    return o.value(key).toString(def);
}

bool jsonPresent(const QJsonObject &o, const QString &key)
{
    // value() returns Undefined for a missing key, which isNull() does not catch, hence the
    // lookup.
    const auto it = o.constFind(key);
    return it != o.constEnd() && !it.value().isNull();
}

std::optional<int> jsonOptionalInt(const QJsonObject &o, const QString &key)
{
    if (!jsonPresent(o, key))
        return std::nullopt;
    return jsonInt(o, key);
}

std::optional<qint64> jsonOptionalInt64(const QJsonObject &o, const QString &key)
{
    if (!jsonPresent(o, key))
        return std::nullopt;
    return jsonInt64(o, key);
}

std::optional<QString> jsonOptionalString(const QJsonObject &o, const QString &key)
{
    if (!jsonPresent(o, key))
        return std::nullopt;
    return jsonString(o, key);
}

std::optional<QStringList> jsonOptionalStringList(const QJsonObject &o, const QString &key)
{
    if (!jsonPresent(o, key))
        return std::nullopt;
    return jsonArrayToStringList(o.value(key).toArray());
}

std::optional<double> jsonOptionalDouble(const QJsonObject &o, const QString &key)
{
    if (!jsonPresent(o, key))
        return std::nullopt;
    return jsonDouble(o, key);
}

std::optional<bool> jsonOptionalBool(const QJsonObject &o, const QString &key)
{
    if (!jsonPresent(o, key))
        return std::nullopt;
    return jsonBool(o, key);
}

// A non-string element becomes an empty text, so positions still match the array.
QStringList jsonArrayToStringList(const QJsonArray &array)
{
    QStringList out;
    out.reserve(array.size());
    for (const QJsonValue &v : array)
        out << v.toString();
    return out;
}
