// Outer rectangle of a top-level window on Windows, read and fitted into the nearest monitor's
// work area with plain Win32 calls (physical pixels).
#pragma once
#ifdef _WIN32

namespace zelvo_win {

// GetWindowRect: false when the rectangle cannot be read.
bool getWindowRect(void *hwnd, int *left, int *top, int *right, int *bottom);

// Fits (x, y, width, height) into the work area of the monitor nearest to it, then moves the
// window there and sizes it; both steps bring it to the top and activate it.
void setWindowGeometry(void *hwnd, int x, int y, int width, int height);

}   // namespace zelvo_win

#endif   // _WIN32
