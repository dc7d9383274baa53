#include "videoform.h"

#include <QByteArray>
#include <QGuiApplication>

// ZELVO_MPV_X11: the build links the X11 client library (xcb).
#ifdef ZELVO_MPV_X11
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace videoform {

namespace {

#ifdef ZELVO_MPV_X11
// Whether a client owns the selection by which a compositing manager of the display's default
// screen announces itself. Asked on a connection of its own to the display Qt uses (DISPLAY): one
// round trip, and nothing of Qt's connection is touched.
bool compositingManagerRuns()
{
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screen);
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> owned(connection, &xcb_disconnect);
    if (xcb_connection_has_error(connection))
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()),
                              nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr), &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}
#endif

}   // namespace

bool windowFormAvailable()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("windows"))
        return true;
#ifdef ZELVO_MPV_X11
    if (platform == QLatin1String("xcb"))
        return compositingManagerRuns();
#endif
    return false;
}

}   // namespace videoform
