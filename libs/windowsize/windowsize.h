#pragma once

// The smallest size, in logical pixels, of the main window of `app` and of the player program's
// window. At this size the shell of `app` still lays out (its title bar with the back button,
// title, search box and caption buttons, and the navigation pane beside a page). The player's
// window is never placed or resized below it either: a stored player geometry of 1280 x 0 would
// otherwise open a window one pixel high.

namespace zelvo::window_size {

inline constexpr int minimumWidth = 640;
inline constexpr int minimumHeight = 480;

}   // namespace zelvo::window_size
