#pragma once
// Subtitle style of both players. Colours are 32-bit ARGB values (alpha in the top byte) held as
// signed integers, so opaque white is -1.

#include "utils/json.h"

#include <QString>

#include <optional>

struct SubtitleStyle
{
    std::optional<QString> subFont;        // mpv sub-font, set only when given
    qint64 subFontSize = 55;
    qint64 subPos = 100;
    qint64 subBorderSize = 3;
    qint64 subShadowOffset = 0;
    double subScale = 1.0;
    bool subBold = false;
    qint64 subColor = -1;                  // opaque white
    qint64 subBorderColor = -16777216;     // opaque black
    qint64 subShadowColor = 0;             // transparent black
    QString subAssOverride = QStringLiteral("no");
    qint64 secondarySubPos = 0;
    QString secondarySubAssOverride = QStringLiteral("strip");
    qint64 exoSubFontSize = 20;
    qint64 exoSubPos = 8;
    bool exoSubBold = false;
    qint64 exoSubColor = -1;
    qint64 exoSubBorderColor = -16777216;
    QString exoAssOverride = QStringLiteral("no");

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
