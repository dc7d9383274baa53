#pragma once
// The geometry of a window (the main window, the player program's window) as stored between runs.

#include "utils/json.h"

#include <optional>

struct WindowInfo
{
    std::optional<double> x;   // left edge, screen pixels
    std::optional<double> y;   // top edge
    std::optional<double> width;
    std::optional<double> height;
    bool isMaximized = false;
    bool isFullscreen = false;

    static WindowInfo fromJson(const Json &json);
    Json toJson() const;

    // Position and size are always kept.
    WindowInfo copyWith(std::optional<bool> isMaximized = std::nullopt,
                        std::optional<bool> isFullscreen = std::nullopt) const;

    bool operator==(const WindowInfo &) const = default;
};
