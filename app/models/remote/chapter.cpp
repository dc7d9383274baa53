/*
 * Converts chapter marks from and to JSON and gives them equality and a hash. Marker kinds travel
 * as text, and three overloads in namespace records let the shared field macros treat markerType
 * like the other members.
 */
#include "models/remote/chapter.h"

#include "models/record_support.h"

#include <array>

namespace {

// Indexed by the enumerator's number in both directions, so the order must match MarkerType:
// introEnd is 2 and stands for "IntroEnd".
constexpr std::array<std::string_view, 4> kMarkerTexts = {"Chapter", "IntroStart", "IntroEnd", "CreditsStart"};

}   // namespace

std::string_view markerTypeJsonText(MarkerType type)
{
    return kMarkerTexts[size_t(type)];
}

MarkerType markerTypeFromJsonText(std::string_view text)
{
    for (size_t i = 0; i < kMarkerTexts.size(); ++i) {
        if (kMarkerTexts[i] == text)
            return MarkerType(i);
    }
    std::string message = "`" + std::string(text) + "` is not one of the supported values: ";
    for (size_t i = 0; i < kMarkerTexts.size(); ++i) {
        if (i > 0)
            message += ", ";
        message += kMarkerTexts[i];
    }
    throw MarkerTypeError(message);
}

namespace records {

// This overload and the two below must stay above the functions that expand the field macros: the
// macros call them by qualified name, which finds only what is already declared.
static void readField(const json::ObjectReader &r, std::string_view key, MarkerType &out)
{
    const auto text = r.optString(key);
    // No marker text means a plain chapter, while an unknown text throws.
    if (!text) {
        out = MarkerType::chapter;
        return;
    }
    out = json::within(key, [&] { return markerTypeFromJsonText(text->toStdString()); });
}

static Json toJsonValue(MarkerType type)
{
    return Json(std::string(markerTypeJsonText(type)));
}

static size_t fieldHash(size_t seed, MarkerType type)
{
    return combine(seed, size_t(type));
}

}   // namespace records

#define CHAPTER_FIELDS(X)                       \
    X(chapterIndex, "ChapterIndex")             \
    X(name, "Name")                             \
    X(startPositionTicks, "StartPositionTicks") \
    X(markerType, "MarkerType")                 \
    X(imageTag, "ImageTag")

Chapter Chapter::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    Chapter result;
    CHAPTER_FIELDS(ZELVO_READ_FIELD)
    return result;
}

Json Chapter::toJson() const
{
    Json object = Json::object();
    CHAPTER_FIELDS(ZELVO_WRITE_FIELD)
    return object;
}

bool Chapter::operator==(const Chapter &other) const
{
    // Each entry expands to an && term, so the leading true gives the chain its first operand.
    return true CHAPTER_FIELDS(ZELVO_EQUAL_FIELD);
}

size_t qHash(const Chapter &value, size_t seed)
{
    CHAPTER_FIELDS(ZELVO_HASH_FIELD)
    return seed;
}
