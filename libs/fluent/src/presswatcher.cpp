#include "presswatcher.h"

#include "windowagent.h"

#include <QEvent>
#include <QPointerEvent>
#include <QQuickWindow>

FluPressWatcher::FluPressWatcher(QObject *parent)
    : QObject(parent) {}

FluPressWatcher::~FluPressWatcher()
{
    if (_window)
        _window->removeEventFilter(this);
}

void FluPressWatcher::setItem(QQuickItem *item)
{
    if (_item == item)
        return;
    disconnect(_windowChange);
    _item = item;
    if (_item)
        _windowChange = connect(_item, &QQuickItem::windowChanged, this, &FluPressWatcher::_followWindow);
    _followWindow();
    emit itemChanged();
}

void FluPressWatcher::setActive(bool active)
{
    if (_active == active)
        return;
    _active = active;
    emit activeChanged();
}

void FluPressWatcher::_followWindow()
{
    QQuickWindow *window = _item ? _item->window() : nullptr;
    if (window == _window)
        return;
    if (_window)
        _window->removeEventFilter(this);
    _window = window;
    if (_window)
        _window->installEventFilter(this);
}

bool FluPressWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _window || !_active || !_item || !_item->isVisible())
        return false;
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::TouchBegin)
        return false;
    auto *press = static_cast<QPointerEvent *>(event);
    if (press->pointCount() == 0)
        return false;
    const QPointF scene = press->point(0).scenePosition();
    // The window's caption buttons act while a popup is open: a press on one is none beside it.
    if (!_item->contains(_item->mapFromScene(scene)) && !FluModalShadeMask::passesAt(_window, scene))
        QMetaObject::invokeMethod(this, &FluPressWatcher::pressedOutside, Qt::QueuedConnection);
    return false;
}
