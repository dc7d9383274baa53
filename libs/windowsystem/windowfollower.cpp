#include "windowfollower.h"

#include <QGuiApplication>

#ifdef ZELVO_WINDOWSYSTEM_X11
#include <xcb/xcb.h>

#include <QMargins>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include "windowfollower_win.h"
#endif

namespace windowsystem {

struct WindowFollower::Platform
{
    virtual ~Platform() = default;
    // `area` of `leader` (in its coordinates, as Qt gives them); `shown`: whether it shows at all.
    virtual void place(const QRect &area, bool shown, QWindow *leader) = 0;
};

namespace {

#ifdef Q_OS_WIN
// The follower's area on the screen, in physical pixels, from the leader's origin there.
QRect physical(const QRect &area, qreal ratio, QPoint origin)
{
    return QRect(origin.x() + qRound(area.x() * ratio), origin.y() + qRound(area.y() * ratio),
                 qMax(1, qRound(area.width() * ratio)), qMax(1, qRound(area.height() * ratio)));
}
#endif

#ifdef ZELVO_WINDOWSYSTEM_X11
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Follows the leader's frame (the window manager's window that holds the leader, or the leader
// itself where no window manager reparents it) from the server's events: its place, size,
// stacking and mapping. Every number is the server's own (physical pixels on the root window), so
// a screen at another origin or with another scale places the follower as the leader lies.
//
// It runs on a thread of its own with a connection of its own: the frame's configure event wakes
// that thread, which answers it with one request (the follower's place, size and stacking) and no
// question to the server. The GUI thread, busy drawing or held up by a loaded machine, is not on the
// way, so the picture keeps up with its window in mid-drag as closely as the server's events allow.
// The follower's area is kept as its distance from the leader's edges, so that a resize by the
// window manager resizes the picture at once, before the scene has laid itself out anew.
class X11Follower : public WindowFollower::Platform
{
public:
    X11Follower(QWindow *leader, QWindow *follower)
        : _leader(xcb_window_t(leader->winId())), _follower(xcb_window_t(follower->winId()))
    {
        _c = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
        _wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (xcb_connection_has_error(_c) || _wake < 0) {
            qWarning("WindowFollower: no connection of its own to the X server; the picture is not shown");
            return;
        }
        // Black until libmpv draws: never what lay on the screen before.
        const uint32_t black = xcb_setup_roots_iterator(xcb_get_setup(_c)).data->black_pixel;
        xcb_change_window_attributes(_c, _follower, XCB_CW_BACK_PIXEL, &black);
        _root = rootOf(_leader);
        _thread = std::thread([this] { run(); });
    }

    ~X11Follower() override
    {
        if (_thread.joinable()) {
            {
                const std::lock_guard lock(_mutex);
                _stop = true;
            }
            wake();
            _thread.join();
        }
        if (_wake >= 0)
            ::close(_wake);
        if (_c)
            xcb_disconnect(_c);
    }

    void place(const QRect &area, bool shown, QWindow *leader) override
    {
        // The area's distance from each edge of the leader, in the server's pixels.
        const qreal ratio = leader->devicePixelRatio();
        const QSize size = leader->size();
        Wanted wanted;
        wanted.shown = shown && area.isValid();
        wanted.insets = QMargins(qRound(area.left() * ratio), qRound(area.top() * ratio),
                                 qRound((size.width() - area.x() - area.width()) * ratio),
                                 qRound((size.height() - area.y() - area.height()) * ratio));
        {
            const std::lock_guard lock(_mutex);
            if (_wanted == wanted)
                return;
            _wanted = wanted;
            _wantedChanged = true;
        }
        wake();
    }

private:
    struct Wanted
    {
        bool shown = false;
        QMargins insets;
        bool operator==(const Wanted &) const = default;
    };

    xcb_window_t rootOf(xcb_window_t window)
    {
        const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(_c, xcb_get_geometry(_c, window), nullptr),
                                                       &std::free);
        return geometry ? geometry->root : xcb_setup_roots_iterator(xcb_get_setup(_c)).data->root;
    }

    void wake()
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(_wake, &one, sizeof one);
    }

    void run()
    {
        selectStructure(_leader);
        findFrame();
        pollfd fds[2] = {{xcb_get_file_descriptor(_c), POLLIN, 0}, {_wake, POLLIN, 0}};
        xcb_generic_event_t *held = nullptr;
        for (;;) {
            bool changed = false;
            {
                const std::lock_guard lock(_mutex);
                if (_stop)
                    break;
                if (std::exchange(_wantedChanged, false)) {
                    _now = _wanted;
                    changed = true;
                }
            }
            if (held) {
                changed |= handle(held);
                std::free(std::exchange(held, nullptr));
            }
            while (xcb_generic_event_t *event = xcb_poll_for_event(_c)) {
                changed |= handle(event);
                std::free(event);
            }
            if (xcb_connection_has_error(_c))
                break;
            if (changed)
                apply();
            xcb_flush(_c);
            // Sending reads whatever the server has sent meanwhile into the connection's queue,
            // where poll() does not see it: an event taken so (the frame's last move of a drag)
            // would wait for the next one.
            if ((held = xcb_poll_for_queued_event(_c)))
                continue;
            fds[0].revents = fds[1].revents = 0;
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                break;
            if (fds[1].revents & POLLIN) {
                uint64_t count = 0;
                [[maybe_unused]] const ssize_t read = ::read(_wake, &count, sizeof count);
            }
        }
        std::free(held);
        if (_mapped) {
            xcb_unmap_window(_c, _follower);
            xcb_flush(_c);
        }
    }

    void selectStructure(xcb_window_t window)
    {
        // This connection's own mask for that window: what Qt's connection asks of it is its own.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(_c, window, XCB_CW_EVENT_MASK, &mask);
    }

    // Where the leader lies in its frame, the frame's place and whether both are mapped, asked once
    // when the frame is new (the window manager reparented the leader).
    void findFrame()
    {
        xcb_window_t frame = _leader;
        for (;;) {
            const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(_c, xcb_query_tree(_c, frame), nullptr),
                                                     &std::free);
            if (!tree || tree->parent == _root || tree->parent == XCB_WINDOW_NONE)
                break;
            frame = tree->parent;
        }
        if (frame != _frame) {
            if (_frame != XCB_WINDOW_NONE && _frame != _leader) {
                const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
                xcb_change_window_attributes(_c, _frame, XCB_CW_EVENT_MASK, &none);
            }
            _frame = frame;
            if (_frame != _leader)
                selectStructure(_frame);
        }
        const auto geometryCookie = xcb_get_geometry(_c, _frame);
        const auto leaderGeometryCookie = xcb_get_geometry(_c, _leader);
        const auto frameStateCookie = xcb_get_window_attributes(_c, _frame);
        const auto leaderStateCookie = xcb_get_window_attributes(_c, _leader);
        const auto inFrameCookie = xcb_translate_coordinates(_c, _leader, _frame, 0, 0);
        const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(_c, geometryCookie, nullptr), &std::free);
        const Reply<xcb_get_geometry_reply_t> leaderGeometry(xcb_get_geometry_reply(_c, leaderGeometryCookie, nullptr),
                                                             &std::free);
        const Reply<xcb_get_window_attributes_reply_t> frameState(
            xcb_get_window_attributes_reply(_c, frameStateCookie, nullptr), &std::free);
        const Reply<xcb_get_window_attributes_reply_t> leaderState(
            xcb_get_window_attributes_reply(_c, leaderStateCookie, nullptr), &std::free);
        const Reply<xcb_translate_coordinates_reply_t> inFrame(xcb_translate_coordinates_reply(_c, inFrameCookie, nullptr),
                                                               &std::free);
        if (geometry)
            _framePlace = QPoint(geometry->x + geometry->border_width, geometry->y + geometry->border_width);
        if (leaderGeometry)
            _leaderSize = QSize(leaderGeometry->width, leaderGeometry->height);
        _frameMapped = frameState && frameState->map_state != XCB_MAP_STATE_UNMAPPED;
        _leaderMapped = leaderState && leaderState->map_state != XCB_MAP_STATE_UNMAPPED;
        _leaderInFrame = inFrame && _frame != _leader ? QPoint(inFrame->dst_x, inFrame->dst_y) : QPoint();
        _restack = true;
    }

    // Takes one event of this connection; whether the follower must be placed anew.
    bool handle(const xcb_generic_event_t *event)
    {
        const bool synthetic = event->response_type & 0x80;
        switch (event->response_type & ~0x80) {
        case XCB_CONFIGURE_NOTIFY: {
            const auto *e = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
            if (e->window == _frame && _frame != _leader) {
                _framePlace = QPoint(e->x + e->border_width, e->y + e->border_width);
                _restack = true;   // moved, resized or restacked: the follower goes along, directly below
            } else if (e->window == _leader) {
                _leaderSize = QSize(e->width, e->height);
                if (_frame == _leader) {
                    _framePlace = QPoint(e->x + e->border_width, e->y + e->border_width);
                    _restack = true;
                } else if (synthetic) {
                    // The window manager's word on where the leader lies on the root window.
                    _framePlace = QPoint(e->x, e->y) - _leaderInFrame;
                } else {
                    _leaderInFrame = QPoint(e->x + e->border_width, e->y + e->border_width);
                }
            }
            return true;
        }
        case XCB_MAP_NOTIFY: {
            const auto *e = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            if (e->window == _leader)
                _leaderMapped = true;
            if (e->window == _frame)
                _frameMapped = true;
            _restack = true;
            return true;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto *e = reinterpret_cast<const xcb_unmap_notify_event_t *>(event);
            // A synthetic unmap is the window manager's word that the client withdraws, not a change.
            if (synthetic)
                return false;
            if (e->window == _leader)
                _leaderMapped = false;
            if (e->window == _frame)
                _frameMapped = false;
            return true;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto *e = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
            if (e->window == _frame)
                _frameMapped = false;
            return true;
        }
        case XCB_REPARENT_NOTIFY:
            findFrame();
            return true;
        default:
            // Errors of this connection (a frame gone as it was restacked against) change nothing:
            // the events that follow say where things stand.
            return false;
        }
    }

    void apply()
    {
        const bool show = _now.shown && _frameMapped && _leaderMapped;
        if (!show) {
            if (std::exchange(_mapped, false))
                xcb_unmap_window(_c, _follower);
            return;
        }
        const QPoint origin = _framePlace + _leaderInFrame;
        const QMargins &in = _now.insets;
        const QRect r(origin.x() + in.left(), origin.y() + in.top(),
                      qMax(1, _leaderSize.width() - in.left() - in.right()),
                      qMax(1, _leaderSize.height() - in.top() - in.bottom()));
        if (r != _placed || _restack || !_mapped) {
            const uint32_t values[] = {uint32_t(int32_t(r.x())), uint32_t(int32_t(r.y())), uint32_t(r.width()),
                                       uint32_t(r.height()), _frame, XCB_STACK_MODE_BELOW};
            xcb_configure_window(_c, _follower,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                                     | XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_SIBLING
                                     | XCB_CONFIG_WINDOW_STACK_MODE,
                                 values);
            _placed = r;
            _restack = false;
        }
        if (!std::exchange(_mapped, true))
            xcb_map_window(_c, _follower);
    }

    const xcb_window_t _leader;
    const xcb_window_t _follower;
    xcb_connection_t *_c = nullptr;
    xcb_window_t _root = XCB_WINDOW_NONE;
    int _wake = -1;
    std::thread _thread;

    // Between the GUI thread and the follower's.
    std::mutex _mutex;
    Wanted _wanted;
    bool _wantedChanged = true;
    bool _stop = false;

    // The follower's thread alone.
    Wanted _now;
    xcb_window_t _frame = XCB_WINDOW_NONE;
    QPoint _framePlace;
    QPoint _leaderInFrame;
    QSize _leaderSize;
    bool _frameMapped = false;
    bool _leaderMapped = false;
    bool _mapped = false;
    bool _restack = true;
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

    void place(const QRect &area, bool shown, QWindow *) override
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
    if (_leader)
        disconnect(_leader, nullptr, this, nullptr);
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
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        _platform = std::make_unique<X11Follower>(leader, follower);
#endif
    if (!_platform)
        _platform = std::make_unique<QtFollower>(leader, follower);
    // The area is kept as its distance from the leader's edges, which a resize changes where the
    // area stays put.
    for (auto signal : {&QWindow::widthChanged, &QWindow::heightChanged}) {
        connect(leader, signal, this, [this] {
            if (_platform && _leader)
                _platform->place(_area, _shown, _leader);
        });
    }
    _platform->place(_area, _shown, _leader);
}

void WindowFollower::setArea(const QRect &area)
{
    if (_area == area)
        return;
    _area = area;
    if (_platform)
        _platform->place(_area, _shown, _leader);
}

void WindowFollower::setShown(bool shown)
{
    if (_shown == shown)
        return;
    _shown = shown;
    if (_platform)
        _platform->place(_area, _shown, _leader);
}

}   // namespace windowsystem
