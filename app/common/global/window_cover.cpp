/*
 * Tracks on X11 whether a window is fully obscured, by adding visibility changes to its event mask
 * and picking the notifications out of the application's native events. _select() records the
 * native id and sets the mask, at construction if a platform handle exists and again whenever a
 * surface is created. Both filters report through _setCovered(), which signals only real changes.
 * Without an X11 connection no filter is installed and the state stays false.
 */
#include "common/global/window_cover.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>

#include <cstdlib>

// ZELVO_WINDOW_COVER_X11: the build links the X11 client library (xcb).
#ifdef ZELVO_WINDOW_COVER_X11
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace {

#ifdef ZELVO_WINDOW_COVER_X11
xcb_connection_t *x11Connection()
{
    auto *application = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return application ? application->connection() : nullptr;
}
#endif

}   // namespace

WindowCover *WindowCover::of(QWindow *window)
{
    if (!window)
        return nullptr;
    // The constructor makes the window its parent, so a second call finds the first watcher here.
    if (auto *existing = window->findChild<WindowCover *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new WindowCover(window);
}

WindowCover::WindowCover(QWindow *window)
    : QObject(window), _window(window)
{
#ifdef ZELVO_WINDOW_COVER_X11
    _x11 = x11Connection() != nullptr;
#endif
    if (!_x11)
        return;
    QCoreApplication::instance()->installNativeEventFilter(this);
    window->installEventFilter(this);
    if (window->handle())
        _select();
}

WindowCover::~WindowCover()
{
    if (_x11 && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void WindowCover::_select()
{
#ifdef ZELVO_WINDOW_COVER_X11
    xcb_connection_t *connection = x11Connection();
    if (!connection || !_window || !_window->handle())
        return;
    _windowId = quint32(_window->winId());
    // Added to the events Qt chose for the window, which it reads back here.
    const xcb_get_window_attributes_cookie_t cookie = xcb_get_window_attributes(connection, _windowId);
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(connection, cookie, nullptr);
    if (!attributes)
        return;
    // Setting the event mask replaces this client's whole selection, so the bits already chosen
    // must be kept or Qt would stop receiving its own events.
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    free(attributes);
    xcb_change_window_attributes(connection, _windowId, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
#endif
}

bool WindowCover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _window && event->type() == QEvent::PlatformSurface) {
        const auto surface = static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType();
        if (surface == QPlatformSurfaceEvent::SurfaceCreated) {
            _select();
        } else {
            // With the id at zero the native filter ignores late events of the old window; the
            // next surface starts as uncovered.
            _windowId = 0;
            _setCovered(false);
        }
    }
    return QObject::eventFilter(watched, event);
}

bool WindowCover::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
#ifdef ZELVO_WINDOW_COVER_X11
    if (_windowId == 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events sent by another client: 0x8f & 0x7f gives 15, still a visibility
    // notification.
    if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY)
        return false;
    const auto *visibility = reinterpret_cast<const xcb_visibility_notify_event_t *>(event);
    // The filter sees events of other windows too, and a partly obscured window counts as
    // uncovered.
    if (visibility->window == _windowId)
        _setCovered(visibility->state == XCB_VISIBILITY_FULLY_OBSCURED);
#else
    Q_UNUSED(eventType)
    Q_UNUSED(message)
#endif
    return false;
}

void WindowCover::_setCovered(bool covered)
{
    if (_covered == covered)
        return;
    _covered = covered;
    emit coveredChanged();
}
