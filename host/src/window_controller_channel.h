// The method channel "window_controller_channel": `app` reads and sets the outer rectangle of the
// main window through it, in physical screen pixels.
#pragma once

#include <zelvo/host_bridge.h>

#include <QRect>

class QWindow;
class QScreen;

namespace zelvo::host {

inline constexpr char kWindowControllerChannel[] = "window_controller_channel";

// Installs the handler of the channel for `window` on the messenger. The handler holds the window
// weakly: once the window is gone, reads answer an empty map and writes change nothing.
void registerWindowControllerChannel(MethodChannelRegistry &messenger, QWindow *window);

// Answers one call: "getWindowGeometry", "setWindowGeometry" or, for any other name, not implemented.
MethodResult handleWindowControllerCall(QWindow *window, const MethodCall &call);

// Pure fitting rule of "setWindowGeometry": shrink the rectangle to the work area, then push it
// back inside on every side. All values in physical pixels.
QRect fitIntoWorkArea(const QRect &requested, const QRect &workArea);

// Physical pixels of a screen. Where Qt scales the platform, it keeps a screen's origin and scales
// its extent by the device pixel ratio, so a point maps as origin + (point - origin) * ratio.
QRect screenNativeGeometry(const QScreen *screen);
QRect screenNativeWorkArea(const QScreen *screen);
// The screen whose physical rectangle shares the largest area with `rect`, else the nearest one.
QScreen *screenNearestTo(const QRect &nativeRect);

}   // namespace zelvo::host
