/*
 * Wraps the Win32 calls that place a window, read monitor rectangles and set the window region.
 * Handles travel as void* so that the header needs no windows.h. The queries write their output
 * only on success, and coverMonitor reports which of its steps failed.
 */
#ifdef _WIN32
#include "windowcontroller_win.h"

#include <windows.h>

namespace windowcontroller_win {

namespace {

HWND asHwnd(void *hwnd)
{
    return static_cast<HWND>(hwnd);
}

Rect fromRECT(const RECT &r)
{
    return Rect{r.left, r.top, r.right, r.bottom};
}

}   // namespace

bool setTopmost(void *hwnd, bool topmost)
{
    return SetWindowPos(asHwnd(hwnd), topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                        SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE)
        != 0;
}

bool workAreaNearest(const Rect &rect, Rect *workArea)
{
    RECT r{rect.left, rect.top, rect.right, rect.bottom};
    HMONITOR monitor = MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST);
    if (!monitor)
        return false;
    MONITORINFO info{};
    // GetMonitorInfoW fails unless cbSize holds the structure's size beforehand.
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitor, &info))
        return false;
    *workArea = fromRECT(info.rcWork);
    return true;
}

void moveAndResize(void *hwnd, long x, long y, long width, long height)
{
    // Moving first lets a change of monitor, and any resizing due to its scale, happen before the
    // wanted size is set. Without SWP_NOZORDER the null handle means HWND_TOP, so the window also
    // comes to the front.
    SetWindowPos(asHwnd(hwnd), nullptr, int(x), int(y), int(width), int(height), SWP_NOSIZE);
    SetWindowPos(asHwnd(hwnd), nullptr, int(x), int(y), int(width), int(height), SWP_NOMOVE);
}

bool monitorRectOf(void *hwnd, Rect *monitorRect)
{
    HMONITOR monitor = MonitorFromWindow(asHwnd(hwnd), MONITOR_DEFAULTTONEAREST);
    if (!monitor)
        return false;
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitor, &info))
        return false;
    *monitorRect = fromRECT(info.rcMonitor);
    return true;
}

PseudoFullscreenResult coverMonitor(void *hwnd, const Rect &m, int overscan)
{
    const int extra = overscan > 0 ? overscan : 0;
    const int width = int(m.right - m.left);
    const int height = int(m.bottom - m.top);
    // SWP_FRAMECHANGED makes the system recompute the frame after a style change. SWP_NOZORDER
    // keeps the window's place in the stacking order, including topmost.
    if (!SetWindowPos(asHwnd(hwnd), nullptr, int(m.left), int(m.top), width + extra, height,
                      SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER))
        return PseudoFullscreenResult::SetWindowPosFailed;
    // Region coordinates count from the window's own top left corner, not from the monitor's,
    // hence 0, 0.
    HRGN region = CreateRectRgn(0, 0, width, height);
    if (!region)
        return PseudoFullscreenResult::CreateRgnFailed;
    if (!SetWindowRgn(asHwnd(hwnd), region, TRUE)) {
        // Ownership passes to the system only on success, so a refused region must be deleted
        // here.
        DeleteObject(region);
        return PseudoFullscreenResult::SetWindowRgnFailed;
    }
    // The system owns the region from here on.
    return PseudoFullscreenResult::Ok;
}

void clearRegion(void *hwnd)
{
    SetWindowRgn(asHwnd(hwnd), nullptr, TRUE);
}

bool windowRect(void *hwnd, Rect *rect)
{
    RECT r{};
    if (!GetWindowRect(asHwnd(hwnd), &r))
        return false;
    *rect = fromRECT(r);
    return true;
}

}   // namespace windowcontroller_win

#endif   // _WIN32
