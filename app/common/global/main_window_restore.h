#pragma once

// Restoring the main window at start: the last stored geometry through the host, or, on a first
// start, centred on the screen under the pointer, then sized to 1280 x 800 logical pixels and kept
// within that screen's work area.

#include "models/local/app_config.h"
#include "models/local/window_info.h"
#include "windowsize.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class WindowManager;

namespace main_window_restore {

inline constexpr double kDefaultWidth = 1280;
inline constexpr double kDefaultHeight = 800;
// The main window's smallest size, the same as the player program's window (libs/windowsize).
inline constexpr double kMinimumWidth = zelvo::window_size::minimumWidth;
inline constexpr double kMinimumHeight = zelvo::window_size::minimumHeight;

// The last stored main-window geometry, or none (absent or unreadable counts as none).
using LastWindowInfoReader = std::function<QCoro::Task<std::optional<WindowInfo>>()>;
// Places the main window at (x, y) with that size through the host (screen pixels).
using GeometrySetter = std::function<QCoro::Task<>(double x, double y, double width, double height)>;

// Reads the preference "lastWindowInfo".
QCoro::Task<std::optional<WindowInfo>> readLastWindowInfo();
// Calls "setWindowGeometry" on the host's window controller channel; throws on an error answer.
QCoro::Task<> setWindowGeometryThroughHost(double x, double y, double width, double height);

// The theme of the stored settings ("appConfig"): what the window's first frame is drawn in, read
// before the settings themselves are loaded. The default theme when nothing readable is stored.
QCoro::Task<ThemeMode> readStoredThemeMode();

// Gives the window its minimum size, leaves full screen, un-maximises and restores a minimised
// window, places it as above, then shows and focuses it. A stored size below the minimum (a height
// of 0, say) counts as no stored geometry.
QCoro::Task<> restore(WindowManager &manager, LastWindowInfoReader read = readLastWindowInfo,
                      GeometrySetter set = setWindowGeometryThroughHost);

}   // namespace main_window_restore
