#pragma once
// Shared plumbing of the server records: reading one field by the reading rules, writing one
// value, value equality and hashing that agree with each other.
//
// Every record lists its fields once (JSON key and member) in its .cpp and runs these overloads
// over the list, so the reader, the writer, operator== and qHash can never disagree on a field.

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <cmath>
#include <optional>
#include <string_view>

#include "utils/date_time.h"
#include "utils/json.h"

namespace records {

// ---- dates --------------------------------------------------------------------------------

// Reads a date and time from a server text.
//
// A text in ISO-8601 form reads as DateTime::parse reads it. A text that has the ISO-8601 shape
// but a calendar field out of range ("2024-05-42", "T24:30") is not a reason to fail a whole page
// of items: the out-of-range field rolls over into the next larger one, the way calendar
// arithmetic does (day 42 of May is 11 June, 24:30 is 00:30 of the next day). A text of any
// other shape fails with a JsonError.
DateTime readDateTime(const Json &value);
std::optional<DateTime> parseDateTimeLenient(QStringView text);

// ---- JSON values kept as they are ---------------------------------------------------------

// Objects are equal when they hold the same keys with equal values, whatever their order;
// numbers compare by value (1 equals 1.0).
bool jsonEquals(const Json &a, const Json &b);
// Consistent with jsonEquals: key order does not change the hash; every number hashes as a double.
size_t jsonHash(const Json &value, size_t seed = 0);

// ---- reading one field --------------------------------------------------------------------

void readField(const json::ObjectReader &r, std::string_view key, QString &out);
void readField(const json::ObjectReader &r, std::string_view key, std::optional<QString> &out);
void readField(const json::ObjectReader &r, std::string_view key, qint64 &out);
void readField(const json::ObjectReader &r, std::string_view key, std::optional<qint64> &out);
void readField(const json::ObjectReader &r, std::string_view key, double &out);
void readField(const json::ObjectReader &r, std::string_view key, std::optional<double> &out);
void readField(const json::ObjectReader &r, std::string_view key, bool &out);
void readField(const json::ObjectReader &r, std::string_view key, std::optional<bool> &out);
void readField(const json::ObjectReader &r, std::string_view key, QStringList &out);
void readField(const json::ObjectReader &r, std::string_view key, std::optional<QStringList> &out);
void readField(const json::ObjectReader &r, std::string_view key, std::optional<DateTime> &out);
// Any JSON value, unchecked; absent or null gives none.
void readField(const json::ObjectReader &r, std::string_view key, std::optional<Json> &out);

// The value of a key that must be present; absent (or null) fails naming the key.
template <class T>
T required(std::optional<T> value, std::string_view key)
{
    if (!value)
        throw JsonError(std::string(key), "required key is missing");
    return std::move(*value);
}

// Records: T::fromJson(const Json &).
template <class T>
void readField(const json::ObjectReader &r, std::string_view key, std::optional<T> &out)
{
    out = r.optObject<T>(key, [](const Json &v) { return T::fromJson(v); });
}
template <class T>
void readField(const json::ObjectReader &r, std::string_view key, QList<T> &out)
{
    out = r.getList<T>(key, [](const Json &v) { return T::fromJson(v); });
}
template <class T>
void readField(const json::ObjectReader &r, std::string_view key, std::optional<QList<T>> &out)
{
    out = r.optList<T>(key, [](const Json &v) { return T::fromJson(v); });
}

// ---- writing one value --------------------------------------------------------------------

inline Json toJsonValue(const QString &v)
{
    return json::fromQString(v);
}
inline Json toJsonValue(const QStringList &v)
{
    return json::fromStringList(v);
}
inline Json toJsonValue(qint64 v)
{
    return Json(v);
}
inline Json toJsonValue(double v)
{
    return Json(v);
}
inline Json toJsonValue(bool v)
{
    return Json(v);
}
inline Json toJsonValue(const DateTime &v)
{
    return json::fromQString(v.toIso8601String());
}
inline Json toJsonValue(const Json &v)
{
    return v;
}
template <class T>
Json toJsonValue(const T &record) requires requires
{
    record.toJson();
}
{
    return record.toJson();
}
template <class T>
Json toJsonValue(const QList<T> &list);
template <class T>
Json toJsonValue(const std::optional<T> &v);

template <class T>
Json toJsonValue(const QList<T> &list)
{
    Json array = Json::array();
    for (const T &element : list)
        array.push_back(toJsonValue(element));
    return array;
}
template <class T>
Json toJsonValue(const std::optional<T> &v)
{
    return v ? toJsonValue(*v) : Json(nullptr);
}

// Appends a key the object does not hold yet, keeping insertion order. The writers know their
// keys are distinct, so this skips the search that operator[] makes.
inline void appendKey(Json &object, std::string_view key, Json value)
{
    static_cast<Json::object_t::Container &>(*object.get_ptr<Json::object_t *>())
        .emplace_back(std::string(key), std::move(value));
}

// ---- equality -----------------------------------------------------------------------------

inline bool fieldEquals(const Json &a, const Json &b)
{
    return jsonEquals(a, b);
}
template <class T>
bool fieldEquals(const T &a, const T &b);
template <class T>
bool fieldEquals(const std::optional<T> &a, const std::optional<T> &b);
template <class T>
bool fieldEquals(const QList<T> &a, const QList<T> &b);

template <class T>
bool fieldEquals(const T &a, const T &b)
{
    return a == b;
}
template <class T>
bool fieldEquals(const std::optional<T> &a, const std::optional<T> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || fieldEquals(*a, *b);
}
template <class T>
bool fieldEquals(const QList<T> &a, const QList<T> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!fieldEquals(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

// ---- hashing ------------------------------------------------------------------------------

inline size_t combine(size_t seed, size_t h)
{
    return QtPrivate::QHashCombine()(seed, h);
}

inline size_t fieldHash(size_t seed, const Json &v)
{
    return combine(seed, jsonHash(v));
}
inline size_t fieldHash(size_t seed, double v)
{
    // 0.0 and -0.0 are equal, so they must hash alike.
    return combine(seed, qHash(v == 0.0 ? 0.0 : v));
}
inline size_t fieldHash(size_t seed, bool v)
{
    return combine(seed, qHash(int(v)));
}
template <class T>
size_t fieldHash(size_t seed, const T &v);
template <class T>
size_t fieldHash(size_t seed, const std::optional<T> &v);
template <class T>
size_t fieldHash(size_t seed, const QList<T> &v);

template <class T>
size_t fieldHash(size_t seed, const T &v)
{
    return combine(seed, qHash(v, 0));
}
template <class T>
size_t fieldHash(size_t seed, const std::optional<T> &v)
{
    return v ? fieldHash(combine(seed, 1), *v) : combine(seed, 0);
}
template <class T>
size_t fieldHash(size_t seed, const QList<T> &v)
{
    seed = combine(seed, size_t(v.size()));
    for (const T &element : v)
        seed = fieldHash(seed, element);
    return seed;
}

}   // namespace records

// A record's field list, given once as X(member, "JsonKey") lines, drives these helpers.
#define ZELVO_READ_FIELD(member, key) ::records::readField(r, key, result.member);
#define ZELVO_WRITE_FIELD(member, key) ::records::appendKey(object, key, ::records::toJsonValue(member));
#define ZELVO_EQUAL_FIELD(member, key) &&::records::fieldEquals(member, other.member)
#define ZELVO_HASH_FIELD(member, key) seed = ::records::fieldHash(seed, value.member);
