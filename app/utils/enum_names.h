#pragma once
// Names of the application's enumerations.
//
// Every enumeration of the records is an `enum class` whose values count from 0 in declared
// order. Next to it stands one function found by argument-dependent lookup,
//     const EnumMeta &enumMeta(E);
// giving the enumeration's name and its value names in order. The templates below build on it:
// the JSON form of a value is its name, exactly as spelt and case-sensitive, and its text form in
// messages is "<Enumeration>.<value>".

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <concepts>
#include <optional>
#include <string>

#include "utils/json.h"

struct EnumMeta
{
    QString typeName;
    QStringList names;   // position = value
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e)
{
    {
        enumMeta(e)
        } -> std::same_as<const EnumMeta &>;
};

template <NamedEnum E>
const EnumMeta &enumMetaOf()
{
    return enumMeta(E{});
}

template <NamedEnum E>
int enumIndex(E value)
{
    return static_cast<int>(value);
}

template <NamedEnum E>
QString enumName(E value)
{
    const QStringList &names = enumMetaOf<E>().names;
    const int i = enumIndex(value);
    return i >= 0 && i < names.size() ? names.at(i) : QString();
}

// "CacheExpiredDuration.day30".
template <NamedEnum E>
QString enumText(E value)
{
    return enumMetaOf<E>().typeName + u'.' + enumName(value);
}

template <NamedEnum E>
QList<E> enumValues()
{
    QList<E> values;
    const qsizetype n = enumMetaOf<E>().names.size();
    values.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        values.append(static_cast<E>(i));
    return values;
}

template <NamedEnum E>
std::optional<E> enumFromIndex(qint64 index)
{
    if (index < 0 || index >= enumMetaOf<E>().names.size())
        return std::nullopt;
    return static_cast<E>(index);
}

// The value with exactly this name (case counts), or none.
template <NamedEnum E>
std::optional<E> enumFromName(QStringView name)
{
    const QStringList &names = enumMetaOf<E>().names;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.at(i) == name)
            return static_cast<E>(i);
    }
    return std::nullopt;
}

template <NamedEnum E>
E enumFromName(QStringView name, E fallback)
{
    return enumFromName<E>(name).value_or(fallback);
}

template <NamedEnum E>
Json enumToJson(E value)
{
    return json::fromQString(enumName(value));
}

// A JSON string naming a value. Another type fails as a wrong-typed value; an unknown name fails
// with "`<name>` is not one of the supported values: <names joined with ", ">".
template <NamedEnum E>
E enumFromJson(const Json &value)
{
    const QString name = json::toQString(value);
    if (auto e = enumFromName<E>(name))
        return *e;
    throw JsonError("`" + name.toStdString() + "` is not one of the supported values: "
                    + enumMetaOf<E>().names.join(QStringLiteral(", ")).toStdString());
}

// As enumFromJson, but an unknown name gives `fallback` (a wrong JSON type still fails).
template <NamedEnum E>
E enumFromJson(const Json &value, E fallback)
{
    return enumFromName<E>(json::toQString(value)).value_or(fallback);
}
