#include "windowmove.h"

#include <QGuiApplication>
#include <QRect>
#include <QWindow>

#ifdef ZELVO_WINDOWSYSTEM_X11
#include "x11.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#endif

namespace windowmove {

namespace {

#ifdef ZELVO_WINDOWSYSTEM_X11
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Whether the window manager says it moves and resizes windows on request (_NET_WM_MOVERESIZE in
// _NET_SUPPORTED); none: no move, as Qt.
bool moveResizeSupported(xcb_connection_t *connection, xcb_atom_t moveResize)
{
    const xcb_atom_t supportedAtom = windowsystem::x11::atom(QByteArrayLiteral("_NET_SUPPORTED"));
    const Reply<xcb_get_property_reply_t> supported(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, windowsystem::x11::root(), supportedAtom, XCB_ATOM_ATOM, 0, 4096),
                               nullptr),
        &std::free);
    if (!supported || supported->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(supported.get()));
    const int count = xcb_get_property_value_length(supported.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, moveResize) != atoms + count;
}

// The pointer's place on the screen and its buttons, as the X server has them now.
Reply<xcb_query_pointer_reply_t> queryPointer(xcb_connection_t *connection)
{
    Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, windowsystem::x11::root()), nullptr),
        &std::free);
    if (pointer && !pointer->same_screen)
        pointer.reset();
    return pointer;
}

// What Qt's own move and resize send (_NET_WM_MOVERESIZE, asked by an application, held by the
// first button), from `rootX`, `rootY`: `direction` is 8 for a move, 0 to 7 for the edges from the
// top left corner clockwise.
void sendMoveResize(xcb_connection_t *connection, xcb_atom_t moveResize, QWindow *window, int rootX, int rootY,
                    uint32_t direction)
{
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof(message));
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = moveResize;
    message.data.data32[0] = uint32_t(rootX);
    message.data.data32[1] = uint32_t(rootY);
    message.data.data32[2] = direction;
    message.data.data32[3] = 1;   // the first button
    message.data.data32[4] = 1;   // asked by an application
    // The press's implicit grab is given up, so that the window manager can take the pointer.
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    xcb_send_event(connection, 0, windowsystem::x11::root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
}

uint32_t direction(Qt::Edges edges)
{
    const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
    if (edges & Qt::TopEdge)
        return left ? 0 : right ? 2
                                : 1;
    if (edges & Qt::BottomEdge)
        return left ? 6 : right ? 4
                                : 5;
    return left ? 7 : right ? 3
                            : 8;
}

// `geometry` moved by `by` (no `edges`), or resized by it from `edges` to no less than `least` and
// no more than `most`; the opposite edges stay.
QRect dragged(QRect geometry, QPoint by, Qt::Edges edges, QSize least, QSize most)
{
    if (!edges)
        return geometry.translated(by);
    if (edges & (Qt::LeftEdge | Qt::RightEdge)) {
        const int width =
            std::clamp(geometry.width() + ((edges & Qt::LeftEdge) ? -by.x() : by.x()), least.width(), most.width());
        if (edges & Qt::LeftEdge)
            geometry.setLeft(geometry.right() + 1 - width);
        else
            geometry.setWidth(width);
    }
    if (edges & (Qt::TopEdge | Qt::BottomEdge)) {
        const int height =
            std::clamp(geometry.height() + ((edges & Qt::TopEdge) ? -by.y() : by.y()), least.height(), most.height());
        if (edges & Qt::TopEdge)
            geometry.setTop(geometry.bottom() + 1 - height);
        else
            geometry.setHeight(height);
    }
    return geometry;
}

bool startX11Drag(QWindow *window, QPointF pressedAt, Qt::Edges edges)
{
    xcb_connection_t *connection = windowsystem::x11::connection();
    if (!connection || !window->handle())
        return false;
    const xcb_atom_t moveResize = windowsystem::x11::atom(QByteArrayLiteral("_NET_WM_MOVERESIZE"));
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_translate_coordinates_cookie_t originCookie =
        xcb_translate_coordinates(connection, id, windowsystem::x11::root(), 0, 0);
    const xcb_get_geometry_cookie_t sizeCookie = xcb_get_geometry(connection, id);
    const Reply<xcb_query_pointer_reply_t> pointer = queryPointer(connection);
    const Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(connection, originCookie, nullptr),
                                                          &std::free);
    const Reply<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(connection, sizeCookie, nullptr), &std::free);
    if (!pointer || !origin || !size || !moveResizeSupported(connection, moveResize))
        return false;
    // Where the window, the press and the pointer are on the screen, in the X server's pixels (Qt's
    // own idea of the window's place is not always the server's).
    const qreal ratio = window->devicePixelRatio();
    const QRect placed(origin->dst_x, origin->dst_y, size->width, size->height);
    const QPoint pressed = placed.topLeft() + (pressedAt * ratio).toPoint();
    const QPoint now(pointer->root_x, pointer->root_y);
    // (A maximised window is left to the window manager.)
    if (now != pressed && window->visibility() == QWindow::Windowed) {
        const auto native = [ratio](QSize s) {
            return QSize(int(std::min<qreal>(s.width() * ratio, std::numeric_limits<int>::max())),
                         int(std::min<qreal>(s.height() * ratio, std::numeric_limits<int>::max())));
        };
        const QRect caughtUp =
            dragged(placed, now - pressed, edges, native(window->minimumSize()), native(window->maximumSize()));
        if (caughtUp != placed) {
            // The window's place is that of its own top left corner (Qt's windows keep static
            // gravity), as the window manager reads a request.
            const uint32_t values[] = {uint32_t(caughtUp.x()), uint32_t(caughtUp.y()), uint32_t(caughtUp.width()),
                                       uint32_t(caughtUp.height())};
            xcb_configure_window(connection, id,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                                     | XCB_CONFIG_WINDOW_HEIGHT,
                                 values);
        }
    }
    if (!(pointer->mask & XCB_BUTTON_MASK_1)) {
        xcb_flush(connection);
        return true;
    }
    // Sent after the geometry above on the same connection: the window manager takes the drag
    // over from the window as it has made it.
    sendMoveResize(connection, moveResize, window, now.x(), now.y(), direction(edges));
    return true;
}
#endif

}   // namespace

bool startDrag(QWindow *window, QPointF pressedAt, Qt::Edges edges)
{
    if (!window)
        return false;
#ifdef ZELVO_WINDOWSYSTEM_X11
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return startX11Drag(window, pressedAt, edges);
#endif
    return edges ? window->startSystemResize(edges) : window->startSystemMove();
}

}   // namespace windowmove
