#include "windowagent.h"

#include "presstarget.h"
#include "windowmove.h"

#include <QCursor>
#include <QMouseEvent>

#include <algorithm>
#include <utility>

WindowAgent::WindowAgent(QObject *parent)
    : QObject(parent) {}

namespace {

// The agent serving a window, kept on the window itself.
constexpr char kAgentProperty[] = "_zelvoWindowAgent";

}   // namespace

WindowAgent *WindowAgent::of(const QWindow *window)
{
    return window ? qobject_cast<WindowAgent *>(window->property(kAgentProperty).value<QObject *>()) : nullptr;
}

WindowAgent::~WindowAgent()
{
    if (_window && of(_window) == this)
        _window->setProperty(kAgentProperty, QVariant());
    if (_window) {
        _window->removeEventFilter(this);
        if (_cursorOverridden)
            _window->unsetCursor();
    }
}

void WindowAgent::setup(QQuickWindow *window)
{
    if (window == _window)
        return;
    if (_window) {
        _window->removeEventFilter(this);
        if (of(_window) == this)
            _window->setProperty(kAgentProperty, QVariant());
    }
    _window = window;
    if (_window) {
        _window->setFlags(_window->flags() | Qt::FramelessWindowHint | Qt::Window);
        _window->installEventFilter(this);
        _window->setProperty(kAgentProperty, QVariant::fromValue<QObject *>(this));
    }
    emit windowChanged();
}

void WindowAgent::attach(QQuickItem *item)
{
    disconnect(_attached);
    if (!item)
        return;
    // A window the item leaves keeps its agent: the screen may come back to it.
    _attached = connect(item, &QQuickItem::windowChanged, this, [this](QQuickWindow *window) {
        if (window)
            setup(window);
    });
    if (item->window())
        setup(item->window());
}

void WindowAgent::setTitleBar(QQuickItem *item)
{
    if (item == _titleBar)
        return;
    _titleBar = item;
    emit titleBarChanged();
}

void WindowAgent::setSystemButton(SystemButton button, QQuickItem *item)
{
    _systemButtons.insert(int(button), item);
}

QQuickItem *WindowAgent::systemButton(SystemButton button) const
{
    return _systemButtons.value(int(button));
}

bool WindowAgent::systemButtonAt(QPointF pos) const
{
    return std::any_of(_systemButtons.cbegin(), _systemButtons.cend(),
                       [pos](const QPointer<QQuickItem> &button) { return _containsScenePoint(button, pos); });
}

void WindowAgent::setHitTestVisible(QQuickItem *item, bool visible)
{
    _hitTestVisible.removeIf([item](const QPointer<QQuickItem> &p) { return !p || p == item; });
    if (visible && item)
        _hitTestVisible.append(item);
}

void WindowAgent::setResizeBorder(int border)
{
    border = qMax(0, border);
    if (border == _resizeBorder)
        return;
    _resizeBorder = border;
    emit resizeBorderChanged();
}

bool WindowAgent::isResizable() const
{
    if (!_window)
        return false;
    return _window->minimumWidth() != _window->maximumWidth()
        || _window->minimumHeight() != _window->maximumHeight();
}

Qt::Edges WindowAgent::resizeEdgesAt(QPointF pos) const
{
    Qt::Edges edges;
    if (!_window || _resizeBorder <= 0 || !isResizable())
        return edges;
    const auto state = _window->windowStates();
    if (state & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return edges;
    const qreal w = _window->width();
    const qreal h = _window->height();
    if (pos.x() < 0 || pos.y() < 0 || pos.x() >= w || pos.y() >= h)
        return edges;
    if (pos.x() < _resizeBorder)
        edges |= Qt::LeftEdge;
    else if (pos.x() >= w - _resizeBorder)
        edges |= Qt::RightEdge;
    if (pos.y() < _resizeBorder)
        edges |= Qt::TopEdge;
    else if (pos.y() >= h - _resizeBorder)
        edges |= Qt::BottomEdge;
    return edges;
}

bool WindowAgent::_containsScenePoint(const QQuickItem *item, QPointF windowPos)
{
    if (!item || !item->isVisible() || item->width() <= 0 || item->height() <= 0)
        return false;
    // Hidden ancestors hide the item too.
    for (const QQuickItem *p = item; p; p = p->parentItem()) {
        if (!p->isVisible())
            return false;
    }
    const QPointF local = item->mapFromScene(windowPos);
    return local.x() >= 0 && local.y() >= 0 && local.x() < item->width() && local.y() < item->height();
}

namespace {

// Whether `item` is part of what a view scrolls: its place under the window's edge is a matter of
// where the view stands, and the view scrolls it from under the edge.
bool inScrolledContent(const QQuickItem *item)
{
    for (const QQuickItem *p = item; p && p->parentItem(); p = p->parentItem()) {
        const QQuickItem *view = p->parentItem();
        if (view->inherits("QQuickFlickable") && view->property("contentItem").value<QQuickItem *>() == p)
            return true;
    }
    return false;
}

// Whether what takes a press at `scene` is a control that stays at the window's edge, not a surface
// that only scrolls or blocks: a view flicked by dragging and what it scrolls, the overlay under an
// open popup, or a scroll bar's track beside its thumb. A press on a surface in the resize band is
// the window's.
bool isControl(QQuickItem *target, QPointF scene)
{
    if (!target || target->inherits("QQuickFlickable") || target->inherits("QQuickOverlay") || inScrolledContent(target))
        return false;
    if (target->inherits("QQuickScrollBar")) {
        const auto *thumb = target->property("contentItem").value<QQuickItem *>();
        return thumb && thumb->isVisible() && thumb->contains(thumb->mapFromScene(scene));
    }
    // A surface across the whole window (a player's click and pointer layers) is no control at the
    // edge: the band is the window's there too.
    if (const QQuickWindow *window = target->window()) {
        const QRectF area = target->mapRectToScene(target->boundingRect());
        if (area.width() >= window->width() || area.height() >= window->height())
            return false;
    }
    return true;
}

}   // namespace

bool WindowAgent::controlAt(QPointF pos) const
{
    return _window && isControl(fluPressTargetIn(_window->contentItem(), pos, Qt::LeftButton), pos);
}

WindowAgent::HitArea WindowAgent::hitTest(QPointF pos) const
{
    if (!_window)
        return Client;
    // A control lying in the band takes its press (a scroll bar's thumb at the window's edge); the
    // band resizes only where none lies.
    if (resizeEdgesAt(pos) && !controlAt(pos))
        return ResizeBorder;
    if (systemButtonAt(pos))
        return SystemButtonArea;
    if (!_containsScenePoint(_titleBar, pos))
        return Client;
    for (const auto &item : _hitTestVisible) {
        if (_containsScenePoint(item, pos))
            return Client;
    }
    return Caption;
}

void WindowAgent::_updateCursor(Qt::Edges edges)
{
    if (!_window)
        return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool mainDiagonal = (edges & Qt::LeftEdge) == bool(edges & Qt::TopEdge);
        shape = mainDiagonal ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    } else if (horizontal) {
        shape = Qt::SizeHorCursor;
    } else if (vertical) {
        shape = Qt::SizeVerCursor;
    }
    if (shape != Qt::ArrowCursor) {
        _window->setCursor(shape);
        _cursorOverridden = true;
    } else if (_cursorOverridden) {
        _window->unsetCursor();
        _cursorOverridden = false;
    }
}

bool WindowAgent::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->buttons() == Qt::NoButton) {
            _pending.reset();
            _updateCursor(hitTest(me->position()) == ResizeBorder ? resizeEdgesAt(me->position()) : Qt::Edges());
            break;
        }
        if (!_pending || !(me->buttons() & Qt::LeftButton) || me->position() == _pending->at)
            break;
        // The pointer moves with the button held: now the window manager takes the drag over.
        const PendingDrag drag = *std::exchange(_pending, std::nullopt);
        const bool started = windowmove::startDrag(_window, drag.at, drag.area == ResizeBorder ? drag.edges : Qt::Edges());
        if (!started)
            break;   // no window manager to do it: the scene has the drag
        // The window manager keeps the release: what took the press lets go of it now.
        if (QQuickItem *grabber = _window->mouseGrabberItem())
            grabber->ungrabMouse();
        return true;
    }
    case QEvent::Leave:
        _updateCursor({});
        break;
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        _pending.reset();
        if (me->button() != Qt::LeftButton)
            break;
        const QPointF pos = me->position();
        const HitArea area = hitTest(pos);
        if (area == ResizeBorder || area == Caption)
            _pending = PendingDrag{area, area == ResizeBorder ? resizeEdgesAt(pos) : Qt::Edges(), pos};
        // A scroll bar's track under the band would move its page at the press, also when the press
        // starts a resize: the band keeps it.
        if (area == ResizeBorder) {
            const QQuickItem *target = fluPressTargetIn(_window->contentItem(), pos, Qt::LeftButton);
            if (target && target->inherits("QQuickScrollBar"))
                return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        _pending.reset();
        break;
    case QEvent::MouseButtonDblClick: {
        auto *me = static_cast<QMouseEvent *>(event);
        _pending.reset();
        if (me->button() == Qt::LeftButton && hitTest(me->position()) == Caption && isResizable()) {
            if (_window->visibility() == QWindow::Maximized)
                _window->showNormal();
            else
                _window->showMaximized();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FluModalShadeMask::setShade(QQuickItem *shade)
{
    if (shade == _shade)
        return;
    _shade = shade;
    emit shadeChanged();
}

bool FluModalShadeMask::passesAt(const QWindow *window, QPointF windowPos)
{
    const WindowAgent *agent = WindowAgent::of(window);
    return agent && agent->systemButtonAt(windowPos);
}

bool FluModalShadeMask::contains(const QPointF &point) const
{
    if (!_shade)
        return true;
    const bool inside = point.x() >= 0 && point.y() >= 0 && point.x() < _shade->width() && point.y() < _shade->height();
    return inside && !passesAt(_shade->window(), _shade->mapToScene(point));
}
