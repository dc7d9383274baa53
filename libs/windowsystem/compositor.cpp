#include "compositor.h"

#include <QGuiApplication>

#ifdef ZELVO_WINDOWSYSTEM_X11
#include "x11.h"

#include <cstdlib>
#include <memory>
#endif

namespace windowsystem {

namespace {

#ifdef ZELVO_WINDOWSYSTEM_X11
// The client window that holds the compositing manager's selection now; none.
xcb_window_t compositorOwner()
{
    xcb_connection_t *c = x11::connection();
    const xcb_atom_t selection = x11::atom("_NET_WM_CM_S" + QByteArray::number(x11::screenNumber()));
    if (!c || selection == XCB_ATOM_NONE)
        return XCB_WINDOW_NONE;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr), &std::free);
    return owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
}
#endif

}   // namespace

bool compositingManagerRuns()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("windows"))
        return true;
#ifdef ZELVO_WINDOWSYSTEM_X11
    if (platform == QLatin1String("xcb"))
        return compositorOwner() != XCB_WINDOW_NONE;
#endif
    return false;
}

CompositorWatch::CompositorWatch(QObject *parent)
    : QObject(parent)
{
    _running = compositingManagerRuns();
    if (_running)
        watchOwner();
}

CompositorWatch::~CompositorWatch()
{
#ifdef ZELVO_WINDOWSYSTEM_X11
    if (_listening)
        x11::unlisten(_listening);
#endif
}

void CompositorWatch::watchOwner()
{
#ifdef ZELVO_WINDOWSYSTEM_X11
    if (_listening)
        x11::unlisten(std::exchange(_listening, 0));
    _owner = compositorOwner();
    if (_owner == XCB_WINDOW_NONE) {
        // Asked while it runs, gone by now: it stopped.
        if (std::exchange(_running, false))
            emit stopped();
        return;
    }
    // The owner's window goes with the compositing manager's connection, however it ends.
    _listening = x11::listen(_owner, [this](const xcb_generic_event_t *event) {
        if ((event->response_type & ~0x80) == XCB_DESTROY_NOTIFY)
            QMetaObject::invokeMethod(this, &CompositorWatch::watchOwner, Qt::QueuedConnection);
    });
    x11::selectEvents(_owner, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    if (xcb_connection_t *c = x11::connection())
        xcb_flush(c);
    // Gone between the question and the selection of its events: asked once more.
    if (compositorOwner() != _owner)
        QMetaObject::invokeMethod(this, &CompositorWatch::watchOwner, Qt::QueuedConnection);
#endif
}

}   // namespace windowsystem
