/*
 * Judges how the desktop blends a follower from the platform name and, on X11, from which client
 * owns the compositing manager's selection. followerBlending() stores nothing and asks anew on
 * each call; prepareLeader() and CompositorWatch act on its answer. The watch takes that answer
 * when made, then asks again whenever its selection listener calls, until blending has stopped
 * once.
 */
#include "compositor.h"

#include <QGuiApplication>
#include <QSurfaceFormat>
#include <QWindow>

#ifdef ZELVO_WINDOWSYSTEM_X11
#include "x11.h"
#endif

namespace windowsystem {

namespace {

#ifdef ZELVO_WINDOWSYSTEM_X11
xcb_atom_t compositorSelection()
{
    return x11::atom("_NET_WM_CM_S" + QByteArray::number(x11::screenNumber()));
}
#endif

}   // namespace

FollowerBlending followerBlending()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("windows"))
        return FollowerBlending::Blended;
#ifdef ZELVO_WINDOWSYSTEM_X11
    if (platform == QLatin1String("xcb")) {
        const xcb_window_t compositor = x11::selectionOwner(compositorSelection());
        if (compositor == XCB_WINDOW_NONE)
            return FollowerBlending::NoCompositingManager;
        // Clients are compared, not windows: a window manager may own the selection through a
        // second window of its own. With no window manager, a lone compositing manager counts as
        // Blended.
        return x11::sameClient(compositor, x11::windowManagerWindow()) ? FollowerBlending::WindowManagerComposites
                                                                       : FollowerBlending::Blended;
    }
#endif
    return FollowerBlending::Unsupported;
}

// Unlike followerBlending() == Blended, this also holds where the window manager composites
// itself.
bool compositingManagerRuns()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("windows"))
        return true;
#ifdef ZELVO_WINDOWSYSTEM_X11
    if (platform == QLatin1String("xcb"))
        return x11::selectionOwner(compositorSelection()) != XCB_WINDOW_NONE;
#endif
    return false;
}

void prepareLeader(QWindow *window)
{
    // Windows' desktop window manager blends every window without it.
    if (!window || window->handle() || QGuiApplication::platformName() != QLatin1String("xcb")
        || followerBlending() != FollowerBlending::Blended)
        return;
    // Starts from the requested format so that its other settings survive; a window already made
    // would not take up the change.
    QSurfaceFormat format = window->requestedFormat();
    format.setAlphaBufferSize(8);
    window->setFormat(format);
}

CompositorWatch::CompositorWatch(QObject *parent)
    : QObject(parent)
{
    _running = followerBlending() == FollowerBlending::Blended;
#ifdef ZELVO_WINDOWSYSTEM_X11
    // The selection changes hands however the compositing manager ends: its window destroyed, its
    // connection closed, or the selection released while both stay (Xfce's setting does so).
    if (_running && QGuiApplication::platformName() == QLatin1String("xcb")) {
        _listening = x11::listenSelection(compositorSelection(), [this] {
            QMetaObject::invokeMethod(this, &CompositorWatch::check, Qt::QueuedConnection);
        });
        // Gone between the question and the listening: asked once more.
        QMetaObject::invokeMethod(this, &CompositorWatch::check, Qt::QueuedConnection);
    }
#endif
}

CompositorWatch::~CompositorWatch()
{
#ifdef ZELVO_WINDOWSYSTEM_X11
    // The listener's callback holds this object, so it must go first; 0 means none was registered.
    if (_listening)
        x11::unlisten(_listening);
#endif
}

void CompositorWatch::check()
{
    if (_running && followerBlending() != FollowerBlending::Blended) {
        // Cleared before the signal and never set again, so further queued checks stay silent.
        _running = false;
        emit stopped();
    }
}

}   // namespace windowsystem
