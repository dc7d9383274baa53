#pragma once
// Never-failing readers of server and start-up JSON. A missing key or a value of another JSON type
// gives the default; an optional value is present only when its key exists and is not null, and a
// present value of the wrong type then reads as a present default.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

// int: only a whole JSON number that fits a signed 32-bit integer; anything else gives def.
int jsonInt(const QJsonObject &o, const QString &key, int def = 0);
// 64-bit integers (ticks, sizes, bit rates) travel as JSON numbers: read as a double (default 0)
// and truncated toward zero. Values beyond the 64-bit range saturate.
qint64 jsonInt64(const QJsonObject &o, const QString &key, qint64 def = 0);
qint64 jsonValueToInt64(const QJsonValue &v);
double jsonDouble(const QJsonObject &o, const QString &key, double def = 0.0);
bool jsonBool(const QJsonObject &o, const QString &key, bool def = false);
QString jsonString(const QJsonObject &o, const QString &key, const QString &def = {});

bool jsonPresent(const QJsonObject &o, const QString &key);

std::optional<int> jsonOptionalInt(const QJsonObject &o, const QString &key);
std::optional<qint64> jsonOptionalInt64(const QJsonObject &o, const QString &key);
std::optional<QString> jsonOptionalString(const QJsonObject &o, const QString &key);
std::optional<QStringList> jsonOptionalStringList(const QJsonObject &o, const QString &key);
std::optional<double> jsonOptionalDouble(const QJsonObject &o, const QString &key);
std::optional<bool> jsonOptionalBool(const QJsonObject &o, const QString &key);
QStringList jsonArrayToStringList(const QJsonArray &array);

// The records of an array: each element read by T::fromJson (a non-object element gives a default
// record); a missing key or a value that is not an array gives an empty list.
template <typename T>
QList<T> jsonRecordList(const QJsonObject &o, const QString &key)
{
    QList<T> out;
    const QJsonArray array = o.value(key).toArray();
    out.reserve(array.size());
    for (const QJsonValue &v : array)
        out.append(T::fromJson(v.toObject()));
    return out;
}
