#include "utils/json.h"

#include <cmath>
#include <limits>

namespace {

std::string joinPath(std::string_view segment, const std::string &rest)
{
    std::string path(segment);
    if (!rest.empty()) {
        if (rest.front() != '[')
            path += '.';
        path += rest;
    }
    return path;
}

std::string compose(const std::string &path, const std::string &detail)
{
    return path.empty() ? detail : path + ": " + detail;
}

}   // namespace

JsonError::JsonError(const std::string &detail)
    : std::runtime_error(detail), _detail(detail)
{
}

JsonError::JsonError(std::string path, std::string detail)
    : std::runtime_error(compose(path, detail)), _path(std::move(path)), _detail(std::move(detail))
{
}

JsonError JsonError::prefixed(std::string_view segment) const
{
    return JsonError(joinPath(segment, _path), _detail);
}

namespace json {

// Deeper nesting than any record has. Parsing itself does not recurse, but writing, comparing and
// hashing a value do: a hostile answer of a million "[" must fail here instead of overflowing the
// stack later.
constexpr int kMaxDepth = 512;

void checkDepth(const QByteArray &utf8)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0, n = utf8.size(); i < n; ++i) {
        const char c = utf8[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth)
                throw JsonError("malformed JSON: nested deeper than " + std::to_string(kMaxDepth) + " levels");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

Json parse(const QByteArray &utf8)
{
    checkDepth(utf8);
    try {
        return Json::parse(utf8.cbegin(), utf8.cend());
    } catch (const Json::exception &e) {
        throw JsonError(std::string(kMalformedPrefix) + e.what());
    }
}

QByteArray dump(const Json &value)
{
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

QByteArray dumpIndented(const Json &value, int indent)
{
    const std::string s = value.dump(indent, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

std::string typeName(const Json &value)
{
    return value.type_name();
}

QString toQString(const Json &stringValue)
{
    if (!stringValue.is_string())
        throw JsonError("expected a string, found " + typeName(stringValue));
    const auto &s = stringValue.get_ref<const std::string &>();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

Json fromQString(const QString &s)
{
    return Json(s.toStdString());
}

Json fromStringList(const QStringList &list)
{
    Json array = Json::array();
    for (const QString &s : list)
        array.push_back(fromQString(s));
    return array;
}

qint64 toInt(const Json &value)
{
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()
            && value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            throw JsonError("integer out of range: " + value.dump());
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        const double d = std::trunc(value.get<double>());
        // 2^63 is exactly representable; anything at or above it does not fit.
        if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
            throw JsonError("number out of the integer range: " + value.dump());
        return qint64(d);
    }
    throw JsonError("expected a number, found " + typeName(value));
}

double toDouble(const Json &value)
{
    if (!value.is_number())
        throw JsonError("expected a number, found " + typeName(value));
    return value.get<double>();
}

bool toBool(const Json &value)
{
    if (!value.is_boolean())
        throw JsonError("expected true or false, found " + typeName(value));
    return value.get<bool>();
}

DateTime toDateTime(const Json &value)
{
    const QString text = toQString(value);
    const auto dt = DateTime::parse(text);
    if (!dt)
        throw JsonError("invalid date format: \"" + text.toStdString() + "\"");
    return *dt;
}

ObjectReader::ObjectReader(const Json &object)
    : _object(object)
{
    if (!object.is_object())
        throw JsonError("expected an object, found " + typeName(object));
}

const Json *ObjectReader::raw(std::string_view key) const
{
    // ordered_json looks keys up linearly; records have few keys.
    const auto it = _object.find(key);
    if (it == _object.end() || it->is_null())
        return nullptr;
    return &*it;
}

bool ObjectReader::has(std::string_view key) const
{
    return raw(key) != nullptr;
}

qint64 ObjectReader::getInt(std::string_view key, qint64 def) const
{
    return optInt(key).value_or(def);
}

std::optional<qint64> ObjectReader::optInt(std::string_view key) const
{
    return optWith<qint64>(key, toInt);
}

double ObjectReader::getDouble(std::string_view key, double def) const
{
    return optDouble(key).value_or(def);
}

std::optional<double> ObjectReader::optDouble(std::string_view key) const
{
    return optWith<double>(key, toDouble);
}

bool ObjectReader::getBool(std::string_view key, bool def) const
{
    return optBool(key).value_or(def);
}

std::optional<bool> ObjectReader::optBool(std::string_view key) const
{
    return optWith<bool>(key, toBool);
}

QString ObjectReader::getString(std::string_view key, const QString &def) const
{
    auto v = optString(key);
    return v ? *v : def;
}

std::optional<QString> ObjectReader::optString(std::string_view key) const
{
    return optWith<QString>(key, toQString);
}

QStringList ObjectReader::getStringList(std::string_view key) const
{
    auto v = optStringList(key);
    return v ? *v : QStringList{};
}

std::optional<QStringList> ObjectReader::optStringList(std::string_view key) const
{
    return optList<QString>(key, toQString);
}

std::optional<DateTime> ObjectReader::optDateTime(std::string_view key) const
{
    return optWith<DateTime>(key, toDateTime);
}

Json ObjectReader::getJson(std::string_view key) const
{
    const Json *v = raw(key);
    return v ? *v : Json();
}

}   // namespace json
