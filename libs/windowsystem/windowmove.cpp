#include "windowmove.h"

#include <QGuiApplication>
#include <QWindow>

#ifdef ZELVO_WINDOWSYSTEM_X11
#include "x11.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#endif

namespace windowmove {

namespace {

#ifdef ZELVO_WINDOWSYSTEM_X11
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// What Qt's own move sends (_NET_WM_MOVERESIZE, direction "move", asked by an application), with
// the pointer's place asked of the X server now.
bool startX11Move(QWindow *window)
{
    xcb_connection_t *connection = windowsystem::x11::connection();
    if (!connection || !window->handle())
        return false;
    const auto intern = [connection](const char *name) {
        return xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    };
    const xcb_intern_atom_cookie_t moveCookie = intern("_NET_WM_MOVERESIZE");
    const xcb_intern_atom_cookie_t supportedCookie = intern("_NET_SUPPORTED");
    const xcb_window_t root = windowsystem::x11::root();
    const xcb_query_pointer_cookie_t pointerCookie = xcb_query_pointer(connection, root);
    const Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(connection, moveCookie, nullptr), &std::free);
    const Reply<xcb_intern_atom_reply_t> supportedAtom(xcb_intern_atom_reply(connection, supportedCookie, nullptr),
                                                       &std::free);
    const Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(connection, pointerCookie, nullptr),
                                                   &std::free);
    if (!atom || !supportedAtom || !pointer || !pointer->same_screen)
        return false;
    // Only a window manager that says it moves windows on request is asked (none: no move, as Qt).
    const Reply<xcb_get_property_reply_t> supported(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, root, supportedAtom->atom, XCB_ATOM_ATOM, 0, 4096),
                               nullptr),
        &std::free);
    if (!supported || supported->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(supported.get()));
    const int count = xcb_get_property_value_length(supported.get()) / int(sizeof(xcb_atom_t));
    if (std::find(atoms, atoms + count, atom->atom) == atoms + count)
        return false;
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof(message));
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = atom->atom;
    message.data.data32[0] = uint32_t(pointer->root_x);
    message.data.data32[1] = uint32_t(pointer->root_y);
    message.data.data32[2] = 8;   // _NET_WM_MOVERESIZE_MOVE
    message.data.data32[3] = 1;   // the first button
    message.data.data32[4] = 1;   // asked by an application
    // The press's implicit grab is given up, so that the window manager can take the pointer.
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
    return true;
}
#endif

}   // namespace

bool start(QWindow *window)
{
    if (!window)
        return false;
#ifdef ZELVO_WINDOWSYSTEM_X11
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return startX11Move(window);
#endif
    return window->startSystemMove();
}

}   // namespace windowmove
