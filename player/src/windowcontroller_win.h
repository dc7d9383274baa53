#pragma once
// Win32 side of the window controller: window placement, monitors and window regions on a native
// window handle. Qt-free; every rectangle is in physical pixels as (left, top, right, bottom).
#ifdef _WIN32

namespace windowcontroller_win {

struct Rect
{
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
};

enum class PseudoFullscreenResult { Ok,
                                    NoMonitor,
                                    SetWindowPosFailed,
                                    CreateRgnFailed,
                                    SetWindowRgnFailed };

// SetWindowPos with HWND_TOPMOST or HWND_NOTOPMOST, without moving, sizing or activating.
bool setTopmost(void *hwnd, bool topmost);
// The work area of the monitor nearest to `rect`; false when there is none.
bool workAreaNearest(const Rect &rect, Rect *workArea);
// Moves, then sizes the window's outer rectangle.
void moveAndResize(void *hwnd, long x, long y, long width, long height);
// The full rectangle of the monitor nearest to the window; false when it cannot be read.
bool monitorRectOf(void *hwnd, Rect *monitor);
// Covers `monitor` with the window, `overscan` pixels wider, clipped by a region of the monitor's size.
PseudoFullscreenResult coverMonitor(void *hwnd, const Rect &monitor, int overscan);
// Removes the window region.
void clearRegion(void *hwnd);
// GetWindowRect; false when the call fails.
bool windowRect(void *hwnd, Rect *rect);

}   // namespace windowcontroller_win

#endif   // _WIN32
