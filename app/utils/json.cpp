/*
 * Turns UTF-8 JSON text into Json values and back, and reads typed fields from them with failures
 * reported as JsonError. Text comes in by one of two ways: a plain parse that checks nesting
 * first, or a bounded parse in which the parser's events drive a builder that cuts long lists,
 * objects and strings while reading. The conversion functions then throw errors that carry no
 * path, and ObjectReader adds the key around them through its opt methods, so a path grows from
 * the inside out as the error passes each container. Its get methods rest on the opt ones and add
 * a default for an absent or null key.
 */
#include "utils/json.h"
#include "utils/json_bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// A dot goes between two keys but not before an index: "UserData" and "Key" give "UserData.Key",
// while "MediaSources" and "[0].Chapters" give "MediaSources[0].Chapters".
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

// The base class is initialised before the members, so compose() reads both strings before they
// are moved from.
JsonError::JsonError(std::string path, std::string detail)
    : std::runtime_error(compose(path, detail)), _path(std::move(path)), _detail(std::move(detail))
{
}

// Rebuilds the error from its two halves instead of from what(), so the detail stays at the end
// however many containers add their segment.
JsonError JsonError::prefixed(std::string_view segment) const
{
    return JsonError(joinPath(segment, _path), _detail);
}

namespace json {

// Deeper nesting than any record has. Parsing itself does not recurse, but writing, comparing and
// hashing a value do: a hostile answer of a million "[" must fail here instead of overflowing the
// stack later.
constexpr int kMaxDepth = 512;

// Counts open brackets in the raw bytes and leaves everything else to the parser, including
// unbalanced ones: a stray "]" merely takes the depth below zero here. 512 open levels pass and
// the 513th throws.
void checkDepth(const QByteArray &utf8)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0, n = utf8.size(); i < n; ++i) {
        const char c = utf8[i];
        if (inString) {
            // Skips the escaped character too, so that \" does not end the string and brackets
            // after it are not counted as nesting.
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

namespace {

// Builds the value of an answer from the parser's events, keeping only what the bounds allow.
// Whatever is dropped (an element past the list bound, a member past the member bound, and all
// that a dropped list or object holds) is skipped as it is read and never allocated.
class BoundedBuilder : public Json::json_sax_t
{
public:
    BoundedBuilder(const AnswerBounds &bounds, AnswerCuts &cuts)
        : _bounds(bounds), _cuts(cuts)
    {
    }

    Json take() { return std::move(_root); }
    const std::string &failure() const { return _failure; }

    bool null() override { return scalar(Json(nullptr)); }
    bool boolean(bool value) override { return scalar(Json(value)); }
    bool number_integer(number_integer_t value) override { return scalar(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(Json(value)); }
    bool number_float(number_float_t value, const string_t &) override { return scalar(Json(value)); }
    bool binary(binary_t &) override { return fail("malformed JSON: binary value"); }

    // Does not go through scalar(), because a long text must be cut after it is admitted and
    // before it is placed. Dropped strings are therefore not counted in the text cuts.
    bool string(string_t &value) override
    {
        if (!admit())
            return _failure.empty();
        if (qsizetype(value.size()) > _bounds.textBytes) {
            // Back to the first byte of a character: UTF-8 continuation bytes are 10xxxxxx.
            std::size_t length = std::size_t(std::max<qsizetype>(_bounds.textBytes, 0));
            // value[length] is the first byte that would be cut off. With a bound of 4 and "abcé"
            // (five bytes, the last two for é), byte 4 is a continuation byte, so length falls to
            // 3 and "abc" remains. It stays in range because length is below the size here.
            while (length > 0 && (static_cast<unsigned char>(value[length]) & 0xC0) == 0x80)
                --length;
            value.resize(length);
            ++_cuts.texts;
        }
        place(Json(std::move(value)));
        return true;
    }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    // Decides about a member before its value is seen. A refused name sets _dropNext, which the
    // next admit() uses up; an accepted one waits in _key for place(). A name already in the
    // object is let through even when the member bound is reached, since it replaces a value and
    // adds none.
    bool key(string_t &name) override
    {
        if (_skipDepth > 0)
            return true;
        Frame &frame = _stack.back();
        const bool known = frame.index ? frame.index->count(name) > 0 : find(frame, name) != nullptr;
        if (qsizetype(name.size()) > _bounds.textBytes || (!known && frame.kept >= _bounds.members)) {
            _dropNext = true;
            if (!frame.cut) {
                frame.cut = true;
                ++_cuts.objects;
            }
            return true;
        }
        _key = std::move(name);
        return true;
    }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &e) override
    {
        return fail(std::string(kMalformedPrefix) + e.what());
    }

private:
    // One open list or object that is being kept. The pointer goes into the parent's storage and
    // stays valid because a parent receives no further elements until this frame is closed.
    struct Frame
    {
        Json *value = nullptr;
        qsizetype kept = 0;   // elements or members
        bool cut = false;
        // Positions of the members by name, made once an object grows past a few members: a
        // linear search for every member of a large object would cost its square.
        std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
    };

    // Objects up to this many members are searched by name one member after the other.
    static constexpr qsizetype kIndexFrom = 32;

    // Keeps the first reason and returns false, which makes the parser stop.
    bool fail(std::string text)
    {
        if (_failure.empty())
            _failure = std::move(text);
        return false;
    }

    // Whether the value that begins now is kept; counts it when it is.
    bool admit()
    {
        if (_skipDepth > 0)
            return false;
        // Must be cleared by the very value it was set for, otherwise the following member would
        // be lost as well.
        if (_dropNext) {
            _dropNext = false;
            return false;
        }
        if (!_stack.empty()) {
            Frame &frame = _stack.back();
            if (frame.value->is_array() && frame.kept >= _bounds.listLength) {
                // Counts the list once, not each dropped element: with a bound of 100, a list of
                // 250 keeps the first 100 and adds 1 to the cuts.
                if (!frame.cut) {
                    frame.cut = true;
                    ++_cuts.lists;
                }
                return false;
            }
        }
        // Kept scalars and containers both count, dropped ones do not. Unlike the other bounds,
        // passing this one fails the whole answer instead of shortening it.
        if (++_values > _bounds.values)
            return fail(kTooManyValuesPrefix + std::string("the answer holds more than ")
                        + std::to_string(_bounds.values) + " values");
        return true;
    }

    // A refused value is no error in itself: parsing goes on unless admit() has recorded a
    // failure.
    bool scalar(Json &&value)
    {
        if (!admit())
            return _failure.empty();
        place(std::move(value));
        return true;
    }

    bool open(Json &&container)
    {
        if (!admit()) {
            if (!_failure.empty())
                return false;
            // The start of a dropped container. From here on only the depth is tracked, and
            // close() counts it back down to 0 at the matching end.
            ++_skipDepth;
            return true;
        }
        // The stack holds the open containers, so 512 levels are accepted and the next one fails,
        // the same limit as in checkDepth().
        if (_stack.size() >= std::size_t(kMaxDepth))
            return fail(std::string(kMalformedPrefix) + "nested deeper than " + std::to_string(kMaxDepth) + " levels");
        Json *placed = place(std::move(container));
        _stack.push_back(Frame{placed});
        return true;
    }

    bool close()
    {
        // Ends inside a dropped container have no frame of their own, so popping here would close
        // a kept parent.
        if (_skipDepth > 0) {
            --_skipDepth;
            return true;
        }
        _stack.pop_back();
        return true;
    }

    static Json *find(Frame &frame, const std::string &name)
    {
        for (auto &member : frame.value->get_ref<Json::object_t &>()) {
            if (member.first == name)
                return &member.second;
        }
        return nullptr;
    }

    // Puts a kept value where the parser is: the root, the end of a list, or the member named by
    // the last key (a name seen before keeps its place and takes the new value, as parse does).
    Json *place(Json &&value)
    {
        if (_stack.empty()) {
            _root = std::move(value);
            return &_root;
        }
        Frame &frame = _stack.back();
        if (frame.value->is_array()) {
            auto &array = frame.value->get_ref<Json::array_t &>();
            array.push_back(std::move(value));
            ++frame.kept;
            return &array.back();
        }
        auto &object = frame.value->get_ref<Json::object_t &>();
        if (frame.index) {
            const auto at = frame.index->find(_key);
            if (at != frame.index->end()) {
                Json &same = (object.begin() + std::ptrdiff_t(at->second))->second;
                // Neither the count nor the index changes, as the member keeps its position.
                same = std::move(value);
                return &same;
            }
        } else if (Json *same = find(frame, _key)) {
            *same = std::move(value);
            return same;
        }
        // Reached only for a new name, so the index is built when the 33rd member arrives: the 32
        // present get positions 0 to 31, and the new one is entered below with position 32.
        if (!frame.index && frame.kept >= kIndexFrom) {
            frame.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
            std::size_t position = 0;
            for (const auto &member : object)
                frame.index->emplace(member.first, position++);
        }
        if (frame.index)
            frame.index->emplace(_key, object.size());
        // The name is known to be new, so it is appended directly to the vector behind the ordered
        // object, without that type's own linear search for duplicates. The index entry has to be
        // made first, since _key is moved from here.
        object.emplace_back(std::move(_key), std::move(value));
        ++frame.kept;
        return &object.back().second;
    }

    const AnswerBounds &_bounds;
    AnswerCuts &_cuts;
    Json _root;
    std::vector<Frame> _stack;
    std::string _key;
    bool _dropNext = false;
    qsizetype _skipDepth = 0;
    qsizetype _values = 0;
    std::string _failure;
};

}   // namespace

// Counts are added to `cuts` without resetting it, and they may already have grown when the parse
// fails. A null `cuts` is allowed; the counts then go to a local that is discarded.
Json parseAnswer(const QByteArray &utf8, const AnswerBounds &bounds, AnswerCuts *cuts)
{
    AnswerCuts local;
    BoundedBuilder builder(bounds, cuts ? *cuts : local);
    bool ok = false;
    try {
        ok = Json::sax_parse(utf8.cbegin(), utf8.cend(), &builder);
    } catch (const Json::exception &e) {
        throw JsonError(std::string(kMalformedPrefix) + e.what());
    }
    if (!ok)
        throw JsonError(builder.failure().empty() ? std::string(kMalformedPrefix) + "stopped" : builder.failure());
    return builder.take();
}

QByteArray dump(const Json &value)
{
    // Invalid UTF-8 inside a string is written as the replacement character, where the library's
    // default would throw.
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

// 2.9 gives 2 and -2.9 gives -2. The library also calls unsigned values integers, so those above
// the signed maximum are refused before the conversion could wrap them to a negative number.
qint64 toInt(const Json &value)
{
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()
            && value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            throw JsonError("integer out of range: " + value.dump());
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        // The lower limit, -2^63, is itself a valid qint64, hence "<" there and ">=" at the top.
        // Infinity and NaN fail the finite test.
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

// A value that is not a string fails in toQString() with the type error, before any date is
// parsed.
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

// Every reading method comes through here, directly or by the opt templates, which is what makes
// an absent key and a null read alike. The pointer refers into the object being read and lives no
// longer than it.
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

// The default stands in for an absent or null key only; a value of the wrong type still throws,
// with the key in its path. The other getters with a default behave the same.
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

// A failing element is named by key and index, such as "Tags[2]", because readArray() adds the
// index and optList() the key.
std::optional<QStringList> ObjectReader::optStringList(std::string_view key) const
{
    return optList<QString>(key, toQString);
}

std::optional<DateTime> ObjectReader::optDateTime(std::string_view key) const
{
    return optWith<DateTime>(key, toDateTime);
}

// Returns a copy, so the result may outlive the object being read.
Json ObjectReader::getJson(std::string_view key) const
{
    const Json *v = raw(key);
    return v ? *v : Json();
}

}   // namespace json
