#pragma once
// Order-preserving, strict JSON for the records of the application.
//
// Records read and write their JSON through ObjectReader and ObjectWriter so that every record
// follows the same rules: an absent key and a null read alike, unknown keys are ignored, a real
// read into an integer field is cut toward zero, and a value of the wrong JSON type fails the whole
// record with a JsonError naming the key path ("MediaSources[0].Chapters[2].MarkerType: ...").
// Writers keep keys in the order of the put calls, keep the fraction of every real (2.0 stays
// "2.0") and write 64-bit integers exactly.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "utils/date_time.h"

using Json = nlohmann::ordered_json;

// A record that cannot be read. what() is "<path>: <detail>" (just the detail when the failure
// is at the top of the value); path() and detail() give the two halves.
class JsonError : public std::runtime_error
{
public:
    explicit JsonError(const std::string &detail);
    JsonError(std::string path, std::string detail);

    const std::string &path() const noexcept { return _path; }
    const std::string &detail() const noexcept { return _detail; }

    // The same error seen from the container: `segment` is a key ("UserData") or an index ("[3]").
    JsonError prefixed(std::string_view segment) const;

private:
    std::string _path;
    std::string _detail;
};

namespace json {

// How the detail of a JsonError for text that is not JSON at all begins.
inline constexpr const char *kMalformedPrefix = "malformed JSON: ";

// Throws JsonError on malformed text (including invalid UTF-8 and nesting deeper than 512 levels).
Json parse(const QByteArray &utf8);
// Compact UTF-8 text; keys in insertion order.
QByteArray dump(const Json &value);
// Indented text for files people may read (two spaces).
QByteArray dumpIndented(const Json &value, int indent = 2);

// Json string -> QString; throws JsonError when the value is not a string.
QString toQString(const Json &stringValue);
Json fromQString(const QString &s);
Json fromStringList(const QStringList &list);

// The JSON type name used in error texts ("string", "number", "object", ...).
std::string typeName(const Json &value);

// Runs `read` and, when it throws JsonError, rethrows it with `segment` in front of its path.
template <class F>
decltype(auto) within(std::string_view segment, F &&read)
{
    try {
        return std::forward<F>(read)();
    } catch (const JsonError &e) {
        throw e.prefixed(segment);
    }
}

// Reads the items of a JSON array one by one; an element that fails names its index.
template <class T, class F>
QList<T> readArray(const Json &array, F &&fromJson)
{
    if (!array.is_array())
        throw JsonError("expected an array, found " + typeName(array));
    QList<T> result;
    result.reserve(qsizetype(array.size()));
    qsizetype index = 0;
    for (const Json &element : array) {
        std::string segment = std::to_string(index);
        segment.insert(segment.begin(), '[');
        segment.push_back(']');
        result.append(within(segment, [&]() -> T { return fromJson(element); }));
        ++index;
    }
    return result;
}

// Number conversions with the record rules (a real into an integer is cut toward zero; a real
// outside the 64-bit range fails). Throw JsonError without a path.
qint64 toInt(const Json &value);
double toDouble(const Json &value);
bool toBool(const Json &value);
DateTime toDateTime(const Json &value);

class ObjectReader
{
public:
    // Throws JsonError when `object` is not a JSON object. Keeps a reference: `object` must
    // outlive the reader.
    explicit ObjectReader(const Json &object);
    // A temporary would be gone before the first read.
    explicit ObjectReader(Json &&) = delete;

    const Json &object() const { return _object; }

    // True when the key is present and not null.
    bool has(std::string_view key) const;
    // nullptr when the key is absent or null.
    const Json *raw(std::string_view key) const;

    qint64 getInt(std::string_view key, qint64 def = 0) const;
    std::optional<qint64> optInt(std::string_view key) const;
    double getDouble(std::string_view key, double def = 0) const;
    std::optional<double> optDouble(std::string_view key) const;
    bool getBool(std::string_view key, bool def = false) const;
    std::optional<bool> optBool(std::string_view key) const;
    QString getString(std::string_view key, const QString &def = {}) const;
    std::optional<QString> optString(std::string_view key) const;
    QStringList getStringList(std::string_view key) const;
    std::optional<QStringList> optStringList(std::string_view key) const;
    // An ISO-8601 text (see DateTime::parse); a text of another form fails.
    std::optional<DateTime> optDateTime(std::string_view key) const;
    // The value as it is (null when absent), for fields that keep any JSON.
    Json getJson(std::string_view key) const;

    template <class T, class F>
    std::optional<T> optObject(std::string_view key, F &&fromJson) const
    {
        const Json *v = raw(key);
        if (!v)
            return std::nullopt;
        return within(key, [&]() -> T { return fromJson(*v); });
    }

    template <class T, class F>
    T getObject(std::string_view key, F &&fromJson, const T &def) const
    {
        auto v = optObject<T>(key, std::forward<F>(fromJson));
        return v ? std::move(*v) : def;
    }

    template <class T, class F>
    QList<T> getList(std::string_view key, F &&fromJson) const
    {
        auto v = optList<T>(key, std::forward<F>(fromJson));
        return v ? std::move(*v) : QList<T>{};
    }

    template <class T, class F>
    std::optional<QList<T>> optList(std::string_view key, F &&fromJson) const
    {
        const Json *v = raw(key);
        if (!v)
            return std::nullopt;
        return within(key, [&]() -> QList<T> { return readArray<T>(*v, fromJson); });
    }

    // Reads the key with `convert` (Json -> T); errors carry the key.
    template <class T, class F>
    std::optional<T> optWith(std::string_view key, F &&convert) const
    {
        const Json *v = raw(key);
        if (!v)
            return std::nullopt;
        return within(key, [&]() -> T { return convert(*v); });
    }

private:
    const Json &_object;
};

class ObjectWriter
{
public:
    // Whether a std::nullopt value is left out (Omit) or written as JSON null (WriteNull).
    enum class Nulls { Omit,
                       WriteNull };

    explicit ObjectWriter(Nulls nulls = Nulls::Omit)
        : _nulls(nulls), _object(Json::object()) {}

    template <class V>
    ObjectWriter &put(std::string_view key, const V &value)
    {
        _object[std::string(key)] = toJsonValue(value);
        return *this;
    }

    template <class V>
    ObjectWriter &put(std::string_view key, const std::optional<V> &value)
    {
        if (value)
            return put(key, *value);
        if (_nulls == Nulls::WriteNull)
            _object[std::string(key)] = nullptr;
        return *this;
    }

    ObjectWriter &putNull(std::string_view key)
    {
        _object[std::string(key)] = nullptr;
        return *this;
    }

    // A list written element by element with `toJson` (T -> Json).
    template <class T, class F>
    ObjectWriter &putList(std::string_view key, const QList<T> &list, F &&toJson)
    {
        Json array = Json::array();
        for (const T &element : list)
            array.push_back(toJson(element));
        _object[std::string(key)] = std::move(array);
        return *this;
    }

    template <class T, class F>
    ObjectWriter &putList(std::string_view key, const std::optional<QList<T>> &list, F &&toJson)
    {
        if (list)
            return putList(key, *list, std::forward<F>(toJson));
        if (_nulls == Nulls::WriteNull)
            _object[std::string(key)] = nullptr;
        return *this;
    }

    Json take() { return std::exchange(_object, Json::object()); }

    static Json toJsonValue(const Json &v) { return v; }
    static Json toJsonValue(const QString &v) { return fromQString(v); }
    static Json toJsonValue(const QStringList &v) { return fromStringList(v); }
    static Json toJsonValue(const char *v) { return v ? Json(v) : Json(nullptr); }
    static Json toJsonValue(std::nullptr_t) { return Json(nullptr); }
    static Json toJsonValue(bool v) { return Json(v); }
    static Json toJsonValue(double v) { return Json(v); }
    static Json toJsonValue(float v) { return Json(double(v)); }
    static Json toJsonValue(const DateTime &v) { return fromQString(v.toIso8601String()); }
    template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) static Json toJsonValue(I v)
    {
        if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(qint64))
            return Json(static_cast<quint64>(v));
        else
            return Json(static_cast<qint64>(v));
    }

private:
    Nulls _nulls;
    Json _object;
};

}   // namespace json
