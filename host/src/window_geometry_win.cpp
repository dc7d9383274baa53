/*
 * Reads a window's outer rectangle, and clamps a requested one to a monitor's work area before
 * applying it.
 */
#ifdef _WIN32
#include "window_geometry_win.h"

#include <windows.h>

#include <algorithm>

namespace zelvo_win {

// The four outputs are written only on success.
bool getWindowRect(void *hwnd, int *left, int *top, int *right, int *bottom)
{
    RECT rect;
    if (!hwnd || !GetWindowRect(static_cast<HWND>(hwnd), &rect))
        return false;
    *left = rect.left;
    *top = rect.top;
    *right = rect.right;
    *bottom = rect.bottom;
    return true;
}

void setWindowGeometry(void *handle, int x, int y, int width, int height)
{
    HWND hwnd = static_cast<HWND>(handle);
    RECT requested{x, y, x + width, y + height};
    // Picked by the requested rectangle, so the window can change monitors.
    HMONITOR monitor = MonitorFromRect(&requested, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info;
    // GetMonitorInfoW needs the size filled in beforehand.
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitor, &info))
        return;
    const RECT work = info.rcWork;
    const int w = std::min<int>(width, work.right - work.left);
    const int h = std::min<int>(height, work.bottom - work.top);
    // Uses the already reduced width, so the right edge fits too.
    const int fx = std::min<int>(std::max<int>(x, work.left), work.right - w);
    const int fy = std::min<int>(std::max<int>(y, work.top), work.bottom - h);
    // The flags make each call ignore its zeros.
    SetWindowPos(hwnd, HWND_TOP, fx, fy, 0, 0, SWP_NOSIZE);
    SetWindowPos(hwnd, HWND_TOP, 0, 0, w, h, SWP_NOMOVE);
}

}   // namespace zelvo_win

#endif   // _WIN32
