#pragma once

// Reading and writing one field of the settings records (the settings record and its sub-records).
//
// Their rules: an absent key and a null read alike and leave the field at its default; a value of
// the wrong JSON form fails the whole read with a JsonError naming the key; an integer field takes
// any number and cuts the fraction toward zero; enumerations are their names, compared exactly.
// Writers emit every key, none as null.

#include "utils/enum_names.h"
#include "utils/json.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace settings_fields {

// An enumeration: absent keeps the default; a name the enumeration lacks, or a value that is not a
// string, fails.
template <NamedEnum E>
void readEnum(const json::ObjectReader &r, std::string_view key, E &out)
{
    if (auto v = r.optWith<E>(key, [](const Json &j) { return enumFromJson<E>(j); }))
        out = *v;
}

template <NamedEnum E>
void read(const json::ObjectReader &r, std::string_view key, E &out)
{
    readEnum(r, key, out);
}

inline void read(const json::ObjectReader &r, std::string_view key, bool &out)
{
    out = r.getBool(key, out);
}
inline void read(const json::ObjectReader &r, std::string_view key, qint64 &out)
{
    out = r.getInt(key, out);
}
inline void read(const json::ObjectReader &r, std::string_view key, std::optional<qint64> &out)
{
    if (auto v = r.optInt(key))
        out = v;
    else
        out.reset();
}
inline void read(const json::ObjectReader &r, std::string_view key, double &out)
{
    out = r.getDouble(key, out);
}
inline void read(const json::ObjectReader &r, std::string_view key, std::optional<double> &out)
{
    out = r.optDouble(key);
}
inline void read(const json::ObjectReader &r, std::string_view key, QString &out)
{
    out = r.getString(key, out);
}
inline void read(const json::ObjectReader &r, std::string_view key, std::optional<QString> &out)
{
    out = r.optString(key);
}
inline void read(const json::ObjectReader &r, std::string_view key, QStringList &out)
{
    if (r.has(key))
        out = r.getStringList(key);
}

template <NamedEnum E>
Json write(E value)
{
    return enumToJson(value);
}
inline Json write(bool v)
{
    return Json(v);
}
inline Json write(qint64 v)
{
    return Json(v);
}
inline Json write(double v)
{
    return Json(v);
}
inline Json write(const QString &v)
{
    return json::fromQString(v);
}
inline Json write(const QStringList &v)
{
    return json::fromStringList(v);
}
template <class T>
Json write(const std::optional<T> &v)
{
    return v ? write(*v) : Json(nullptr);
}

}   // namespace settings_fields
