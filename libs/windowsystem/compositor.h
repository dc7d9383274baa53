#pragma once
// Whether a compositing manager blends the desktop's top-level windows, and when it stops.
//
// A transparent window shows what lies below it only where a compositing manager blends it; without
// one the X server shows its transparent parts as they are: black. The players' window form (the
// picture of libmpv's own output under the transparent window of the controls) depends on it.

#include <QObject>

namespace windowsystem {

// Whether a compositing manager runs now: on X11 a client owns the selection "_NET_WM_CM_S<screen>";
// Windows' desktop window manager composes every window. Native Wayland and the offscreen platform:
// false. Needs the application object.
bool compositingManagerRuns();

// Tells once when the compositing manager that runs now goes away (the owner of the selection is
// destroyed and no other took it). Made while none runs, it never tells.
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
    void watchOwner();

    bool _running = false;
    quint32 _owner = 0;
    int _listening = 0;
};

}   // namespace windowsystem
