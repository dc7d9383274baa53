/*
 * Turns a follower's wanted state into one Win32 call: a hide that ignores leader and geometry, or
 * a joint move, resize, restack and show.
 */
#include "windowfollower_win.h"

#include <windows.h>

namespace windowsystem::win {

void placeBelow(std::uintptr_t follower, std::uintptr_t leader, int x, int y, int width, int height, bool shown)
{
    const HWND window = reinterpret_cast<HWND>(follower);
    const HWND after = reinterpret_cast<HWND>(leader);
    if (!shown) {
        ShowWindow(window, SW_HIDE);
        return;
    }
    // Without SWP_NOOWNERZORDER, restacking could also shift the follower's owner window, if it
    // has one.
    SetWindowPos(window, after, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
}

}   // namespace windowsystem::win
