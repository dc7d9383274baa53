#pragma once
// Whether the desktop blends a window kept under the program's window (a follower, windowfollower.h)
// with the program's transparent parts, and when that stops.
//
// A transparent window shows what lies below it only where a compositing manager blends it; without
// one the X server shows its transparent parts as they are: black. Nor does the X server blend a
// child window with its parent or its siblings: a child of another depth is copied into its parent
// as it is (a 32-bit child's transparent parts over a 24-bit sibling show black, with or without a
// compositing manager), so the follower is a top-level window of its own, and the blending is the
// compositing manager's.
//
// A compositing manager that is a program of its own (picom, xcompmgr) knows nothing of what the
// window manager manages: it paints the top-level windows in the X server's stacking order, the
// follower directly below the program's frame. A window manager that composites itself (KWin, Mutter,
// Metacity, xfwm4) paints by its own layers: KWin paints every window it does not manage above all
// those it manages, Mutter and Metacity restack them over the others. So the follower is blended as
// it must be only under a compositing manager of its own; the program tells the two apart by whether
// the client that owns the compositing manager's selection is the window manager's, never by names.

#include <QObject>

class QWindow;

namespace windowsystem {

enum class FollowerBlending {
    // X11 with a compositing manager of its own; Windows, whose desktop window manager composes
    // every window in its z-order.
    Blended,
    // No compositing manager: transparent parts show black.
    NoCompositingManager,
    // The window manager composites itself, by its own layers, not in the stacking order.
    WindowManagerComposites,
    // Native Wayland, the offscreen platform: no window of the program's can be kept under another.
    Unsupported,
};

// How a follower would be blended on this desktop now. Needs the application object.
FollowerBlending followerBlending();

// Whether a compositing manager of any kind runs now (X11: a client owns "_NET_WM_CM_S<screen>";
// Windows: always).
bool compositingManagerRuns();

// Readies the top-level window `window` (not made yet) to lead a follower: where the desktop blends
// one, it asks for an alpha channel, so that its scene can be drawn transparent over the follower
// (drawn opaque, it looks as without one). An opaque colour set on a QQuickWindow before it is made
// takes a requested channel away: a window that gets one before it is shown is made right after
// this (QWindow::create()). Elsewhere nothing changes.
void prepareLeader(QWindow *window);

// Tells once when the desktop stops blending followers as it did when the watch was made: the
// compositing manager went (however it ends: its connection closed, or it released its selection,
// as Xfce's setting does while keeping its window), or another took its place that does not blend
// them. Made where followers are not blended, it never tells.
class CompositorWatch : public QObject
{
    Q_OBJECT

public:
    explicit CompositorWatch(QObject *parent = nullptr);
    ~CompositorWatch() override;

    bool running() const { return _running; }

signals:
    void stopped();

private:
    void check();

    bool _running = false;
    int _listening = 0;
};

}   // namespace windowsystem
