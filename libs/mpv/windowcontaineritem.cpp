#include "windowcontaineritem.h"

#include "windowmove.h"

#include <QGuiApplication>
#include <QHash>
#include <QQuickWindow>

// ZELVO_MPV_X11: the build links the X11 client library (xcb).
#ifdef ZELVO_MPV_X11
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace {

QWindow *topLevelOf(QWindow *window)
{
    while (window && window->parent())
        window = window->parent();
    return window;
}

// Where the top-level window `top` lies on the screen. On X11 the X server is asked: Qt's own idea
// was seen to stay at 0,0 when the window manager placed the window's frame after Qt had last asked
// (the window manager does not always tell a window that its frame was placed).
QPoint screenPlace(QWindow *top)
{
#ifdef ZELVO_MPV_X11
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t *connection = x11 ? x11->connection() : nullptr; connection && top->handle()) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> place(
            xcb_translate_coordinates_reply(connection,
                                            xcb_translate_coordinates(connection, xcb_window_t(top->winId()), root, 0, 0),
                                            nullptr),
            &std::free);
        if (place)
            return QPoint(place->dst_x, place->dst_y) / top->devicePixelRatio();
    }
#endif
    return top->position();
}

// The floating windows and the containers that place them (GUI thread only).
QHash<const QWindow *, QPointer<WindowContainerItem>> &floatingWindows()
{
    static QHash<const QWindow *, QPointer<WindowContainerItem>> windows;
    return windows;
}

}   // namespace

WindowContainerAttached::WindowContainerAttached(QObject *item)
    : QObject(item)
{
}

bool WindowContainerAttached::startSystemMove()
{
    auto *item = qobject_cast<QQuickItem *>(parent());
    QWindow *shownIn = item ? item->window() : qobject_cast<QWindow *>(parent());
    if (!shownIn)
        return false;
    if (WindowContainerItem *owner = WindowContainerItem::floatingOwnerOf(shownIn); owner && owner->window())
        return windowmove::start(topLevelOf(owner->window()));
    return windowmove::start(topLevelOf(shownIn));
}

WindowContainerItem *WindowContainerItem::floatingOwnerOf(const QWindow *window)
{
    // An entry may outlive its window; a container that holds the window now is the owner.
    WindowContainerItem *owner = floatingWindows().value(window);
    return owner && owner->isFloating() && owner->containedWindow() == window ? owner : nullptr;
}

WindowContainerAttached *WindowContainerItem::qmlAttachedProperties(QObject *object)
{
    return new WindowContainerAttached(object);
}

WindowContainerItem::WindowContainerItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, false);
}

WindowContainerItem::~WindowContainerItem()
{
    unwatchWindows();
    release(_window);
}

void WindowContainerItem::setContainedWindow(QWindow *window)
{
    if (_window == window)
        return;
    release(_window);
    _window = window;
    syncWindow();
    emit containedWindowChanged();
}

void WindowContainerItem::setFloating(bool floating)
{
    if (_floating == floating)
        return;
    release(_window);
    _floating = floating;
    syncWindow();
    emit floatingChanged();
}

void WindowContainerItem::release(QWindow *window)
{
    if (!window)
        return;
    // Give the window back as a top-level window, hidden, so that it outlives the scene safely.
    window->setVisible(false);
    window->setParent(nullptr);
    if (_floating) {
        window->setTransientParent(nullptr);
        floatingWindows().remove(window);
    }
}

void WindowContainerItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    syncWindow();
}

void WindowContainerItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged || change == ItemParentHasChanged)
        syncWindow();
}

void WindowContainerItem::syncWindow()
{
    if (!_window) {
        unwatchWindows();
        return;
    }
    QQuickWindow *host = window();
    if (!host) {
        unwatchWindows();
        release(_window);
        return;
    }
    if (_floating) {
        syncFloating(host);
        return;
    }
    unwatchWindows();
    if (_window->parent() != host)
        _window->setParent(host);
    const QRect area = mapRectToScene(boundingRect()).toAlignedRect();
    _window->setGeometry(area);
    _window->setVisible(isVisible() && area.width() > 0 && area.height() > 0);
}

void WindowContainerItem::syncFloating(QQuickWindow *host)
{
    watchWindows(host);
    floatingWindows().insert(_window, this);
    QWindow *top = topLevelOf(host);
    if (_window->parent())
        _window->setParent(nullptr);
    if (_window->transientParent() != top)
        _window->setTransientParent(top);
    if (!(_window->flags() & Qt::WindowDoesNotAcceptFocus))
        _window->setFlags(_window->flags() | Qt::WindowDoesNotAcceptFocus);
    // Where the item lies on the screen: each embedded window's place in its parent, and the
    // top-level window's place on the screen.
    QRect area = mapRectToScene(boundingRect()).toAlignedRect();
    for (const QWindow *w = host; w->parent(); w = w->parent())
        area.translate(w->position());
    area.translate(screenPlace(top));
    _window->setGeometry(area);
    bool shown = isVisible() && area.width() > 0 && area.height() > 0;
    for (const QPointer<QWindow> &w : std::as_const(_watched))
        shown = shown && w && w->isVisible() && !(w->windowStates() & Qt::WindowMinimized);
    // The window manager iconifies a transient window with the window it belongs to, and Qt keeps
    // that state: shown again in it, the floating window would be mapped iconic and stay away
    // after the main window is restored.
    if (shown && (_window->windowStates() & Qt::WindowMinimized))
        _window->setWindowStates(_window->windowStates() & ~Qt::WindowMinimized);
    _window->setVisible(shown);
}

void WindowContainerItem::watchWindows(QQuickWindow *host)
{
    QList<QPointer<QWindow>> chain;
    for (QWindow *w = host; w; w = w->parent())
        chain.append(w);
    if (chain == _watched && _watchedFloating == _window)
        return;
    unwatchWindows();
    _watched = chain;
    _watchedFloating = _window;
    for (QWindow *w : std::as_const(chain)) {
        _watches << connect(w, &QWindow::xChanged, this, &WindowContainerItem::syncWindow)
                 << connect(w, &QWindow::yChanged, this, &WindowContainerItem::syncWindow)
                 << connect(w, &QWindow::visibleChanged, this, &WindowContainerItem::syncWindow)
                 << connect(w, &QWindow::windowStateChanged, this, &WindowContainerItem::syncWindow);
    }
    // The window manager may place the floating window itself when it maps it (its own policy
    // for a new window): it is put back over the item.
    _watches << connect(_window, &QWindow::xChanged, this, &WindowContainerItem::syncWindow)
             << connect(_window, &QWindow::yChanged, this, &WindowContainerItem::syncWindow);
    // A window is drawn once the window manager has placed its frame, which it may do without a
    // word to the window: the top-level window's frames put the floating window where it belongs.
    if (auto *top = qobject_cast<QQuickWindow *>(chain.constLast()))
        _watches << connect(top, &QQuickWindow::frameSwapped, this, &WindowContainerItem::syncWindow,
                            Qt::QueuedConnection);
}

void WindowContainerItem::unwatchWindows()
{
    for (const QMetaObject::Connection &c : std::as_const(_watches))
        disconnect(c);
    _watches.clear();
    _watched.clear();
    _watchedFloating = nullptr;
}
