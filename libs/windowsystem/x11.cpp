// Built only where the build links xcb.
#ifdef ZELVO_WINDOWSYSTEM_X11
#include "x11.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QHash>
#include <QMultiHash>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <memory>

namespace windowsystem::x11 {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The window an event is about, for the kinds listeners take.
xcb_window_t windowOf(const xcb_generic_event_t *event)
{
    switch (event->response_type & ~0x80) {
    case XCB_CONFIGURE_NOTIFY:
        return reinterpret_cast<const xcb_configure_notify_event_t *>(event)->window;
    case XCB_MAP_NOTIFY:
        return reinterpret_cast<const xcb_map_notify_event_t *>(event)->window;
    case XCB_UNMAP_NOTIFY:
        return reinterpret_cast<const xcb_unmap_notify_event_t *>(event)->window;
    case XCB_REPARENT_NOTIFY:
        return reinterpret_cast<const xcb_reparent_notify_event_t *>(event)->window;
    case XCB_DESTROY_NOTIFY:
        return reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window;
    default:
        return XCB_WINDOW_NONE;
    }
}

struct Listener
{
    xcb_window_t window;
    std::function<void(const xcb_generic_event_t *)> handler;
};

// Hands the events of Qt's connection to the listeners of their window (GUI thread only).
class Dispatch : public QAbstractNativeEventFilter
{
public:
    QHash<int, Listener> listeners;
    int nextKey = 1;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (listeners.isEmpty() || eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const xcb_window_t window = windowOf(event);
        if (window == XCB_WINDOW_NONE)
            return false;
        // A handler may listen or stop listening: the handlers due are taken first.
        QList<std::function<void(const xcb_generic_event_t *)>> due;
        for (const Listener &l : std::as_const(listeners)) {
            if (l.window == window)
                due << l.handler;
        }
        for (const auto &handler : std::as_const(due))
            handler(event);
        return false;
    }
};

Dispatch *dispatch()
{
    static Dispatch *instance = [] {
        auto *d = new Dispatch;
        QCoreApplication::instance()->installNativeEventFilter(d);
        // Goes with the application object, before Qt's connection does.
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [d] { delete d; });
        return d;
    }();
    return instance;
}

}   // namespace

xcb_connection_t *connection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

int screenNumber()
{
    // DISPLAY is "host:display.screen"; without ".screen" the default screen is 0.
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
    bool ok = false;
    const int screen = dot < 0 ? 0 : display.mid(dot + 1).toInt(&ok);
    return ok ? screen : 0;
}

xcb_window_t root()
{
    xcb_connection_t *c = connection();
    if (!c)
        return XCB_WINDOW_NONE;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem && i < screenNumber(); ++i)
        xcb_screen_next(&it);
    return it.rem ? it.data->root : xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_atom_t atom(const QByteArray &name)
{
    static QHash<QByteArray, xcb_atom_t> known;
    if (const auto it = known.constFind(name); it != known.constEnd())
        return *it;
    xcb_connection_t *c = connection();
    if (!c)
        return XCB_ATOM_NONE;
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr), &std::free);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    if (a != XCB_ATOM_NONE)
        known.insert(name, a);
    return a;
}

int listen(xcb_window_t window, std::function<void(const xcb_generic_event_t *)> handler)
{
    Dispatch *d = dispatch();
    const int key = d->nextKey++;
    d->listeners.insert(key, Listener{window, std::move(handler)});
    return key;
}

void unlisten(int key)
{
    if (QCoreApplication::instance())
        dispatch()->listeners.remove(key);
}

void selectEvents(xcb_window_t window, uint32_t mask)
{
    xcb_connection_t *c = connection();
    if (!c || window == XCB_WINDOW_NONE)
        return;
    // The mask is this client's own for that window: what it asked before is kept.
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
    if (!attributes)
        return;
    const uint32_t wanted = attributes->your_event_mask | mask;
    if (wanted != attributes->your_event_mask)
        xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &wanted);
}

}   // namespace windowsystem::x11

#endif   // ZELVO_WINDOWSYSTEM_X11
