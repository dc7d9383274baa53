/*
 * Watches the native X11 events ahead of Qt for a window manager's close request to a window that
 * a modal window blocks, and queues a close of that window. The event filter narrows each event
 * down by cheap tests first, then matches the target among the top-level windows and asks
 * isBlocked about it. It never consumes an event, so Qt still handles every one. Built without
 * xcb, it lets everything through.
 */
#include "blockedclosefilter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <cstdlib>
#include <cstring>

// ZELVO_PLAYER_X11: the build links the X11 client library (xcb).
#ifdef ZELVO_PLAYER_X11
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace {

#ifdef ZELVO_PLAYER_X11
// Waits for the server's reply. The 1 means "only if it exists", so an atom nobody has created
// comes back as XCB_ATOM_NONE, as does a failed request.
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}
#endif

}   // namespace

BlockedCloseFilter::BlockedCloseFilter()
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

BlockedCloseFilter::~BlockedCloseFilter()
{
    // The application object may already be gone, and its filter list with it.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool BlockedCloseFilter::isBlocked(const QWindow *window)
{
    const QWindow *modal = QGuiApplication::modalWindow();
    // Windows that belong to the modal one, such as its own pop-ups, stay usable and don't count
    // as blocked.
    if (!window || !modal || modal == window || modal->isAncestorOf(window, QWindow::IncludeTransients))
        return false;
    if (modal->modality() == Qt::ApplicationModal)
        return true;
    // Window-modal: it blocks the windows it stands in front of.
    for (const QWindow *above = modal->parent(QWindow::IncludeTransients); above;
         above = above->parent(QWindow::IncludeTransients)) {
        if (above == window)
            return true;
    }
    return false;
}

bool BlockedCloseFilter::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
#ifdef ZELVO_PLAYER_X11
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks an event sent by another client, as window managers' messages are: 161 &
    // 0x7f gives 33, XCB_CLIENT_MESSAGE.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE || !QGuiApplication::modalWindow())
        return false;
    const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
    // Only with format 32 does the payload hold 32-bit values, as data32 is read below.
    if (client->format != 32)
        return false;
    // Zero means not yet known, so a failed lookup is tried again at a later message.
    if (_protocols == 0) {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection())
            return false;
        _protocols = internAtom(x11->connection(), "WM_PROTOCOLS");
        _deleteWindow = internAtom(x11->connection(), "WM_DELETE_WINDOW");
    }
    if (client->type != _protocols || client->data.data32[0] != _deleteWindow)
        return false;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        // The handle is tested first because winId() would create a native window for one that has
        // none.
        if (window->handle() && quint32(window->winId()) == client->window && isBlocked(window)) {
            // After Qt has dropped the request: a close of the window's own, outside this event.
            QMetaObject::invokeMethod(
                window, [window] { window->close(); }, Qt::QueuedConnection);
            break;
        }
    }
#else
    Q_UNUSED(eventType)
    Q_UNUSED(message)
#endif
    return false;
}
