#pragma once
// How a field of the settings records looks in QML, for the generated settings faces
// (gen_settings_values.py): the property type QML reads, and the rule that turns a value QML hands
// back into the field's type, or refuses it.
//
//   truth values, texts, lists of texts   as they are
//   real numbers                          as they are; not-a-number and infinities are refused
//   whole numbers                         a JS number; the fraction is cut toward zero (as the
//                                         record's own reading does), a number that is not finite
//                                         is refused
//   optional texts                        the text, "" for none; "" written clears the field
//   enumerations                          their stored names ("gpuNext"); a name the enumeration
//                                         lacks is refused

#include "models/local/wrapped.h"
#include "utils/enum_names.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <optional>

namespace settings_face {

template <class T>
struct Face;

template <>
struct Face<bool>
{
    using Qml = bool;
    static bool show(bool value) { return value; }
    static std::optional<bool> take(bool value) { return value; }
};

template <>
struct Face<double>
{
    using Qml = double;
    static double show(double value) { return value; }
    static std::optional<double> take(double value)
    {
        return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    }
};

template <>
struct Face<qint64>
{
    using Qml = double;
    static double show(qint64 value) { return double(value); }
    static std::optional<qint64> take(double value)
    {
        return std::isfinite(value) ? std::optional<qint64>(qint64(std::trunc(value))) : std::nullopt;
    }
};

template <>
struct Face<QString>
{
    using Qml = QString;
    static QString show(const QString &value) { return value; }
    static std::optional<QString> take(const QString &value) { return value; }
};

template <>
struct Face<QStringList>
{
    using Qml = QStringList;
    static QStringList show(const QStringList &value) { return value; }
    static std::optional<QStringList> take(const QStringList &value) { return value; }
};

template <>
struct Face<std::optional<QString>>
{
    using Qml = QString;
    static QString show(const std::optional<QString> &value) { return value.value_or(QString()); }
    static std::optional<std::optional<QString>> take(const QString &value)
    {
        return value.isEmpty() ? std::optional<QString>() : std::optional<QString>(value);
    }
};

template <NamedEnum E>
struct Face<E>
{
    using Qml = QString;
    static QString show(E value) { return enumName(value); }
    static std::optional<E> take(const QString &name) { return enumFromName<E>(name); }
};

// Puts a taken value into the argument of an update: a plain one, or the holder of a field a copy
// can clear.
template <class T>
void assign(std::optional<T> &change, T value)
{
    change = std::move(value);
}

template <class T>
void assign(std::optional<Wrapped<T>> &change, T value)
{
    change = Wrapped<T>{std::move(value)};
}

// Logs a refused value of `field`; false, the answer of the refused write.
bool refuse(const char *field, const QVariant &value);

}   // namespace settings_face
