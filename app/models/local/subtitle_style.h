#pragma once
// Subtitle style of both players. Colours are 32-bit ARGB values (alpha in the top byte) held as
// signed integers, so opaque white is -1.

#include "models/local/setting_range.h"
#include "utils/json.h"

#include <QString>

#include <optional>

// X(type, name, default), in declared and JSON order. subFont is mpv's sub-font, set only when
// given; the defaults of the colours are opaque white (-1), opaque black (-16777216) and
// transparent black (0).
#define ZELVO_SUBTITLE_STYLE_FIELDS(X)                           \
    X(std::optional<QString>, subFont, std::nullopt)             \
    X(qint64, subFontSize, 55)                                   \
    X(qint64, subPos, 100)                                       \
    X(qint64, subBorderSize, 3)                                  \
    X(qint64, subShadowOffset, 0)                                \
    X(double, subScale, 1.0)                                     \
    X(bool, subBold, false)                                      \
    X(qint64, subColor, -1)                                      \
    X(qint64, subBorderColor, -16777216)                         \
    X(qint64, subShadowColor, 0)                                 \
    X(QString, subAssOverride, QStringLiteral("no"))             \
    X(qint64, secondarySubPos, 0)                                \
    X(QString, secondarySubAssOverride, QStringLiteral("strip")) \
    X(qint64, exoSubFontSize, 20)                                \
    X(qint64, exoSubPos, 8)                                      \
    X(bool, exoSubBold, false)                                   \
    X(qint64, exoSubColor, -1)                                   \
    X(qint64, exoSubBorderColor, -16777216)                      \
    X(QString, exoAssOverride, QStringLiteral("no"))

// The ranges of its number settings (see setting_range.h).
#define ZELVO_SUBTITLE_STYLE_RANGES(X) \
    X(subFontSize, 1, 100)             \
    X(subPos, 0, 150)                  \
    X(subBorderSize, 0, 20)            \
    X(subShadowOffset, 0, 20)          \
    X(subScale, 0.1, 3.0)              \
    X(secondarySubPos, 0, 150)

struct SubtitleStyle
{
#define ZELVO_SUBTITLE_STYLE_MEMBER(type, name, def) type name = def;
    ZELVO_SUBTITLE_STYLE_FIELDS(ZELVO_SUBTITLE_STYLE_MEMBER)
#undef ZELVO_SUBTITLE_STYLE_MEMBER

    struct Ranges
    {
        ZELVO_SUBTITLE_STYLE_RANGES(ZELVO_SETTING_RANGE_MEMBER)
    };

    // Reading brings the ranged fields into their ranges.
    static SubtitleStyle fromJson(const Json &json);
    Json toJson() const;

    // subFont and the fields beginning with "exo" are always kept.
    struct Changes
    {
        std::optional<qint64> subFontSize;
        std::optional<qint64> subPos;
        std::optional<qint64> subBorderSize;
        std::optional<qint64> subShadowOffset;
        std::optional<double> subScale;
        std::optional<bool> subBold;
        std::optional<qint64> subColor;
        std::optional<qint64> subBorderColor;
        std::optional<qint64> subShadowColor;
        std::optional<QString> subAssOverride;
        std::optional<qint64> secondarySubPos;
        std::optional<QString> secondarySubAssOverride;
    };
    SubtitleStyle copyWith(const Changes &changes) const;

    bool operator==(const SubtitleStyle &) const = default;
};
