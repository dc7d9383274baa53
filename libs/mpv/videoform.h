#pragma once
// Which form of the video output can show the picture with the controls over it on the running
// desktop. Both players ask it once per playback, before they make their windows.
//
// In the window form (libmpv's own outputs, gpu and gpu-next) libmpv draws into a native window of
// its own, which nothing of a Qt Quick scene can be drawn over: the controls, the title bar and the
// danmaku lie in a transparent window above it (WindowContainer with `floating`). Only a
// compositing manager blends a transparent window with what lies below it, and it blends only
// top-level windows: the X server copies the pixels of a transparent child window as they are,
// so its transparent parts show black with or without a compositing manager. The controls' window
// is therefore a top-level window of its own, and the window form is used only where a
// compositing manager runs. Elsewhere the players use the video-item form (libmpv's render API:
// the picture is drawn inside the scene, under the controls), which shows everything on any
// desktop with OpenGL.

#include <QString>

namespace videoform {

// Whether the window form shows the picture with the controls over it here: X11 with a
// compositing manager running (a client owns the selection "_NET_WM_CM_S<screen>"), or Windows
// (whose window manager composes every window). Native Wayland and the offscreen platform embed no
// window of libmpv's. Needs the application object.
bool windowFormAvailable();

}   // namespace videoform
