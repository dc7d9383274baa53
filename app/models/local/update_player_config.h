#pragma once
// The data of the player program's "updatePlayerConfig" message: the settings the user changed in
// the player and its window geometry. Every field is optional.

#include "models/local/danmu_config.h"
#include "models/local/settings_enums.h"
#include "models/local/subtitle_style.h"
#include "models/local/window_info.h"
#include "utils/json.h"

#include <optional>

struct UpdatePlayerConfig
{
    std::optional<double> lastRate;
    std::optional<qint64> lastVolume;   // 0 to 100
    std::optional<SubtitleStyle> subtitleStyle;
    std::optional<DanmuConfig> danmuConfig;
    std::optional<VideoAspect> rememberVideoAspect;
    std::optional<qint64> x;   // player window, screen pixels
    std::optional<qint64> y;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<bool> isMaximized;
    std::optional<bool> isFullscreen;

    // Nested records are read with their full readers: keys the player leaves out take their
    // defaults. Throws JsonError on a value of the wrong form.
    static UpdatePlayerConfig fromJson(const Json &json);
    Json toJson() const;

    // The player window to store after this message, given the stored one: the two flags when either
    // is set (position and size kept), else the full geometry when all four numbers came, else none
    // (the stored window stays as it is).
    std::optional<WindowInfo> mergeWindow(const WindowInfo &stored) const;

    bool operator==(const UpdatePlayerConfig &) const = default;
};
