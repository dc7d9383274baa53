#include "windowfollower.h"

#include <QGuiApplication>

#ifdef ZELVO_WINDOWSYSTEM_X11
#include "x11.h"

#include <cstdlib>
#endif
#ifdef Q_OS_WIN
#include "windowfollower_win.h"
#endif

namespace windowsystem {

struct WindowFollower::Platform
{
    virtual ~Platform() = default;
    virtual void place(const QRect &area, bool shown) = 0;
};

namespace {

// The follower's area on the screen, in physical pixels, from the leader's origin there.
QRect physical(const QRect &area, qreal ratio, QPoint origin)
{
    return QRect(origin.x() + qRound(area.x() * ratio), origin.y() + qRound(area.y() * ratio),
                 qMax(1, qRound(area.width() * ratio)), qMax(1, qRound(area.height() * ratio)));
}

#ifdef ZELVO_WINDOWSYSTEM_X11
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Follows the leader's frame (the window manager's window that holds the leader, or the leader
// itself where no window manager reparents it) from the server's events: its place, size,
// stacking and mapping. Every number is the server's own (physical pixels on the root window), so
// a screen at another origin or with another scale places the follower as the leader lies.
class X11Follower : public WindowFollower::Platform
{
public:
    X11Follower(QWindow *leader, QWindow *follower)
        : _leaderWindow(leader), _leader(xcb_window_t(leader->winId())), _follower(xcb_window_t(follower->winId()))
    {
        xcb_connection_t *c = x11::connection();
        // Black until libmpv draws: never what lay on the screen before.
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const uint32_t black = screen->black_pixel;
        xcb_change_window_attributes(c, _follower, XCB_CW_BACK_PIXEL, &black);
        _leaderKey = x11::listen(_leader, [this](const xcb_generic_event_t *e) { onLeaderEvent(e); });
        x11::selectEvents(_leader, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        findFrame();
    }

    ~X11Follower() override
    {
        x11::unlisten(_leaderKey);
        if (_frameKey)
            x11::unlisten(_frameKey);
        if (xcb_connection_t *c = x11::connection(); c && _mapped) {
            xcb_unmap_window(c, _follower);
            xcb_flush(c);
        }
    }

    void place(const QRect &area, bool shown) override
    {
        _area = area;
        _wanted = shown;
        apply(true);
    }

private:
    // Where the leader lies in its frame, the frame's place and whether both are mapped, asked once
    // when the frame is new (the window manager reparented the leader).
    void findFrame()
    {
        xcb_connection_t *c = x11::connection();
        const xcb_window_t root = x11::root();
        xcb_window_t frame = _leader;
        for (;;) {
            const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, frame), nullptr), &std::free);
            if (!tree || tree->parent == root || tree->parent == XCB_WINDOW_NONE)
                break;
            frame = tree->parent;
        }
        if (frame != _frame) {
            if (_frameKey)
                x11::unlisten(std::exchange(_frameKey, 0));
            _frame = frame;
            if (_frame != _leader) {
                _frameKey = x11::listen(_frame, [this](const xcb_generic_event_t *e) { onFrameEvent(e); });
                x11::selectEvents(_frame, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
            }
        }
        const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, _frame), nullptr),
                                                       &std::free);
        const Reply<xcb_get_window_attributes_reply_t> frameState(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, _frame), nullptr), &std::free);
        const Reply<xcb_get_window_attributes_reply_t> leaderState(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, _leader), nullptr), &std::free);
        const Reply<xcb_translate_coordinates_reply_t> inFrame(
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, _leader, _frame, 0, 0), nullptr), &std::free);
        if (geometry)
            _framePlace = QPoint(geometry->x + geometry->border_width, geometry->y + geometry->border_width);
        _frameMapped = frameState && frameState->map_state != XCB_MAP_STATE_UNMAPPED;
        _leaderMapped = leaderState && leaderState->map_state != XCB_MAP_STATE_UNMAPPED;
        _leaderInFrame = inFrame && _frame != _leader ? QPoint(inFrame->dst_x, inFrame->dst_y) : QPoint();
    }

    void onFrameEvent(const xcb_generic_event_t *event)
    {
        switch (event->response_type & ~0x80) {
        case XCB_CONFIGURE_NOTIFY: {
            const auto *e = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
            _framePlace = QPoint(e->x + e->border_width, e->y + e->border_width);
            apply(true);   // moved, resized or restacked: the follower goes along, directly below
            break;
        }
        case XCB_MAP_NOTIFY:
            _frameMapped = true;
            apply(true);
            break;
        case XCB_UNMAP_NOTIFY:
            _frameMapped = false;
            apply(false);
            break;
        case XCB_DESTROY_NOTIFY:
            _frameMapped = false;
            apply(false);
            break;
        default:
            break;
        }
    }

    void onLeaderEvent(const xcb_generic_event_t *event)
    {
        const bool synthetic = event->response_type & 0x80;
        switch (event->response_type & ~0x80) {
        case XCB_CONFIGURE_NOTIFY: {
            const auto *e = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
            if (_frame == _leader) {
                _framePlace = QPoint(e->x + e->border_width, e->y + e->border_width);
            } else if (synthetic) {
                // The window manager's word on where the leader lies on the root window.
                _framePlace = QPoint(e->x, e->y) - _leaderInFrame;
            } else {
                _leaderInFrame = QPoint(e->x + e->border_width, e->y + e->border_width);
            }
            apply(true);
            break;
        }
        case XCB_MAP_NOTIFY:
            _leaderMapped = true;
            if (_frame == _leader)
                _frameMapped = true;
            apply(true);
            break;
        case XCB_UNMAP_NOTIFY:
            // A synthetic unmap is the window manager's word that the client withdraws, not a change.
            if (synthetic)
                break;
            _leaderMapped = false;
            if (_frame == _leader)
                _frameMapped = false;
            apply(false);
            break;
        case XCB_REPARENT_NOTIFY:
            findFrame();
            apply(true);
            break;
        default:
            break;
        }
    }

    void apply(bool restack)
    {
        xcb_connection_t *c = x11::connection();
        if (!c || !_leaderWindow)
            return;
        const bool show = _wanted && _frameMapped && _leaderMapped && _area.isValid();
        if (!show) {
            if (std::exchange(_mapped, false)) {
                xcb_unmap_window(c, _follower);
                xcb_flush(c);
            }
            return;
        }
        const QRect r = physical(_area, _leaderWindow->devicePixelRatio(), _framePlace + _leaderInFrame);
        if (r != _placed || restack || !_mapped) {
            const uint32_t values[] = {uint32_t(int32_t(r.x())), uint32_t(int32_t(r.y())), uint32_t(r.width()),
                                       uint32_t(r.height()), _frame, XCB_STACK_MODE_BELOW};
            xcb_configure_window(c, _follower,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                                     | XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_SIBLING
                                     | XCB_CONFIG_WINDOW_STACK_MODE,
                                 values);
            _placed = r;
        }
        if (!std::exchange(_mapped, true))
            xcb_map_window(c, _follower);
        xcb_flush(c);
    }

    QPointer<QWindow> _leaderWindow;
    xcb_window_t _leader;
    xcb_window_t _follower;
    xcb_window_t _frame = XCB_WINDOW_NONE;
    int _leaderKey = 0;
    int _frameKey = 0;
    QPoint _framePlace;
    QPoint _leaderInFrame;
    bool _frameMapped = false;
    bool _leaderMapped = false;
    bool _mapped = false;
    bool _wanted = false;
    QRect _area;
    QRect _placed;
};
#endif

// Elsewhere: the leader's own geometry as Qt has it, and (Windows) the z-order after it.
class QtFollower : public WindowFollower::Platform
{
public:
    QtFollower(QWindow *leader, QWindow *follower)
        : _leader(leader), _follower(follower)
    {
        for (auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
            _connections << QObject::connect(leader, signal, follower, [this] { apply(); });
        _connections << QObject::connect(leader, &QWindow::visibleChanged, follower, [this] { apply(); })
                     << QObject::connect(leader, &QWindow::windowStateChanged, follower, [this] { apply(); })
                     << QObject::connect(leader, &QWindow::activeChanged, follower, [this] { apply(); });
    }
    ~QtFollower() override
    {
        for (const QMetaObject::Connection &c : std::as_const(_connections))
            QObject::disconnect(c);
    }

    void place(const QRect &area, bool shown) override
    {
        _area = area;
        _wanted = shown;
        apply();
    }

private:
    void apply()
    {
        if (!_leader || !_follower)
            return;
        const bool show = _wanted && _leader->isVisible() && !(_leader->windowStates() & Qt::WindowMinimized)
            && _area.isValid();
#ifdef Q_OS_WIN
        const qreal ratio = _leader->devicePixelRatio();
        const QRect r = physical(_area, ratio, _leader->geometry().topLeft() * ratio);
        win::placeBelow(std::uintptr_t(_follower->winId()), std::uintptr_t(_leader->winId()), r.x(), r.y(),
                        r.width(), r.height(), show);
#else
        _follower->setGeometry(_area.translated(_leader->geometry().topLeft()));
        _follower->setVisible(show);
#endif
    }

    QPointer<QWindow> _leader;
    QPointer<QWindow> _follower;
    QList<QMetaObject::Connection> _connections;
    QRect _area;
    bool _wanted = false;
};

}   // namespace

void prepareFollower(QWindow *window)
{
    // No window manager's window (X11: override-redirect), never the keyboard. It lies under the
    // leader, which takes the pointer over it. (Not Qt's input transparency: libmpv's window
    // inside one made so was seen never to draw.)
    window->setFlags(window->flags() | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint
                     | Qt::WindowDoesNotAcceptFocus);
}

WindowFollower::WindowFollower(QObject *parent)
    : QObject(parent)
{
}

WindowFollower::~WindowFollower()
{
    letGo();
}

void WindowFollower::letGo()
{
    _platform.reset();
    _leader = nullptr;
    _follower = nullptr;
}

void WindowFollower::follow(QWindow *leader, QWindow *follower)
{
    if (leader == _leader && follower == _follower)
        return;
    letGo();
    if (!leader || !follower)
        return;
    _leader = leader;
    _follower = follower;
#ifdef ZELVO_WINDOWSYSTEM_X11
    if (x11::connection())
        _platform = std::make_unique<X11Follower>(leader, follower);
#endif
    if (!_platform)
        _platform = std::make_unique<QtFollower>(leader, follower);
    _platform->place(_area, _shown);
}

void WindowFollower::setArea(const QRect &area)
{
    if (_area == area)
        return;
    _area = area;
    if (_platform)
        _platform->place(_area, _shown);
}

void WindowFollower::setShown(bool shown)
{
    if (_shown == shown)
        return;
    _shown = shown;
    if (_platform)
        _platform->place(_area, _shown);
}

}   // namespace windowsystem
