#pragma once
// A window kept under a top-level window as if it were part of it: the picture of libmpv's own
// video output (gpu, gpu-next) under the transparent window that draws the controls over it.
//
// The window manager sees and handles the top-level window alone (the leader: a move, a resize by
// its edges or its keys, a raise, a click that activates it, an iconify, a workspace change). The
// follower is no window of the window manager's (X11: override-redirect), takes no focus, lies
// under the leader (which takes the pointer over it), and follows what the leader's frame does, from the X server's events as they come: its
// place on the screen, its size, its place in the stacking order (directly below the frame) and
// whether it is mapped. A compositing manager blends the leader's transparent parts with the
// follower below them.
//
// Where the window system has no such events (Windows, others), the follower is placed from the
// leader's own geometry and kept after it in the stacking order.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWindow>

#include <memory>

namespace windowsystem {

// Readies `window` to be a follower: to be called before it is created (before its winId()).
void prepareFollower(QWindow *window);

class WindowFollower : public QObject
{
    Q_OBJECT

public:
    explicit WindowFollower(QObject *parent = nullptr);
    ~WindowFollower() override;

    // `follower` lies under `leader` (a top-level window) over `area` of it (in the leader's
    // coordinates, as Qt gives them). Both are made if they are not yet. Null for either: lets go.
    void follow(QWindow *leader, QWindow *follower);
    void setArea(const QRect &area);
    // Whether the follower shows at all (it also shows only while the leader is on screen).
    void setShown(bool shown);

    struct Platform;

private:
    void letGo();

    QPointer<QWindow> _leader;
    QPointer<QWindow> _follower;
    QRect _area;
    bool _shown = true;
    std::unique_ptr<Platform> _platform;
};

}   // namespace windowsystem
