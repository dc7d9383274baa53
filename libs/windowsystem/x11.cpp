// Built only where the build links xcb.
#ifdef ZELVO_WINDOWSYSTEM_X11
#include "x11.h"

#include <xcb/xfixes.h>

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

struct SelectionListener
{
    xcb_atom_t selection;
    std::function<void()> changed;
};

// Hands the selection events of Qt's connection to their listeners (GUI thread only).
class Dispatch : public QAbstractNativeEventFilter
{
public:
    QHash<int, SelectionListener> selectionListeners;
    // The code of XFixes' first event on this connection; 0 until a selection is listened to.
    uint8_t xfixesFirstEvent = 0;
    int nextKey = 1;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (selectionListeners.isEmpty() || !xfixesFirstEvent || eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & ~0x80) == xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY) {
            const auto *e = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
            QList<std::function<void()>> due;
            for (const SelectionListener &l : std::as_const(selectionListeners)) {
                if (l.selection == e->selection)
                    due << l.changed;
            }
            for (const auto &changed : std::as_const(due))
                changed();
            return false;
        }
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

void unlisten(int key)
{
    if (QCoreApplication::instance()) {
        dispatch()->selectionListeners.remove(key);
    }
}

xcb_window_t selectionOwner(xcb_atom_t selection)
{
    xcb_connection_t *c = connection();
    if (!c || selection == XCB_ATOM_NONE)
        return XCB_WINDOW_NONE;
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr), &std::free);
    return owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
}

int listenSelection(xcb_atom_t selection, std::function<void()> changed)
{
    xcb_connection_t *c = connection();
    if (!c || selection == XCB_ATOM_NONE)
        return 0;
    Dispatch *d = dispatch();
    if (!d->xfixesFirstEvent) {
        const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
        if (!xfixes || !xfixes->present)
            return 0;
        // A client states the version it speaks before its first request of the extension (Qt's
        // connection did already; asking again changes nothing).
        const Reply<xcb_xfixes_query_version_reply_t> version(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 1, 0), nullptr), &std::free);
        if (!version)
            return 0;
        d->xfixesFirstEvent = xfixes->first_event;
    }
    xcb_xfixes_select_selection_input(c, root(), selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(c);
    const int key = d->nextKey++;
    d->selectionListeners.insert(key, SelectionListener{selection, std::move(changed)});
    return key;
}

bool sameClient(xcb_window_t a, xcb_window_t b)
{
    xcb_connection_t *c = connection();
    if (!c || a == XCB_WINDOW_NONE || b == XCB_WINDOW_NONE)
        return false;
    // A client's resources all carry the base the server gave its connection; the mask covers the
    // rest.
    const uint32_t mask = xcb_get_setup(c)->resource_id_mask;
    return (a & ~mask) == (b & ~mask);
}

xcb_window_t windowManagerWindow()
{
    xcb_connection_t *c = connection();
    if (!c)
        return XCB_WINDOW_NONE;
    if (const xcb_window_t owner = selectionOwner(atom("WM_S" + QByteArray::number(screenNumber())));
        owner != XCB_WINDOW_NONE)
        return owner;
    // Not every window manager takes the selection; those of the extended hints name a window of
    // theirs on the root, which names itself too (else the root's word is left from one gone).
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    const auto named = [c, check](xcb_window_t on) -> xcb_window_t {
        // A window gone answers with an error, taken here rather than told as a fault.
        xcb_generic_error_t *error = nullptr;
        const Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, on, check, XCB_ATOM_WINDOW, 0, 1), &error), &std::free);
        std::free(error);
        if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
            return XCB_WINDOW_NONE;
        return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
    };
    const xcb_window_t window = named(root());
    return window != XCB_WINDOW_NONE && named(window) == window ? window : xcb_window_t(XCB_WINDOW_NONE);
}

}   // namespace windowsystem::x11

#endif   // ZELVO_WINDOWSYSTEM_X11
