#pragma once
// A chapter mark of an item, with the kind of mark.

#include <QString>

#include <optional>
#include <string_view>

#include "utils/json.h"

enum class MarkerType { chapter,
                        introStart,
                        introEnd,
                        creditsStart };

// "Chapter", "IntroStart", "IntroEnd", "CreditsStart".
std::string_view markerTypeJsonText(MarkerType type);
// The value whose text equals `text` exactly. Another text throws MarkerTypeError.
MarkerType markerTypeFromJsonText(std::string_view text);

// An argument outside the four marker texts. The message reads
// "`Foo` is not one of the supported values: Chapter, IntroStart, IntroEnd, CreditsStart".
class MarkerTypeError : public JsonError
{
public:
    using JsonError::JsonError;
};

struct Chapter
{
    qint64 chapterIndex = 0;
    QString name;
    qint64 startPositionTicks = 0;   // ticks of 100 ns
    MarkerType markerType = MarkerType::chapter;
    std::optional<QString> imageTag;

    static Chapter fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const Chapter &other) const;
};

size_t qHash(const Chapter &value, size_t seed = 0);
