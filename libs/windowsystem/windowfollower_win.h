#pragma once
// The Windows half of the follower window (windowfollower.h): plain Win32, so that it compiles
// without Qt for the Windows check.

#include <cstdint>

namespace windowsystem::win {

// Places window `follower` at x, y, width, height (physical pixels on the screen) directly after
// `leader` in the z-order (below it), without activating it; hides it unless `shown`.
void placeBelow(std::uintptr_t follower, std::uintptr_t leader, int x, int y, int width, int height, bool shown);

}   // namespace windowsystem::win
