/*
 * Filters the events of the item's window and signals mouse and touch presses that land outside
 * the item while the watcher is active and the item visible. FluItemWindow moves the filter from
 * window to window.
 */
#include "presswatcher.h"

#include "windowagent.h"

#include <QEvent>
#include <QPointerEvent>
#include <QQuickWindow>

FluPressWatcher::FluPressWatcher(QObject *parent)
    : QObject(parent) {}

FluPressWatcher::~FluPressWatcher()
{
    if (QQuickWindow *window = _tracked.window())
        window->removeEventFilter(this);
}

void FluPressWatcher::setItem(QQuickItem *item)
{
    if (_tracked.setItem(item))
        emit itemChanged();
}

void FluPressWatcher::setActive(bool active)
{
    if (_active == active)
        return;
    _active = active;
    emit activeChanged();
}

bool FluPressWatcher::eventFilter(QObject *watched, QEvent *event)
{
    QQuickItem *item = _tracked.item();
    QQuickWindow *window = _tracked.window();
    if (watched != window || !_active || !item || !item->isVisible())
        return false;
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::TouchBegin)
        return false;
    // Both event types let through above derive from QPointerEvent, which the cast relies on.
    auto *press = static_cast<QPointerEvent *>(event);
    if (press->pointCount() == 0)
        return false;
    // For a touch, the first point alone decides.
    const QPointF scene = press->point(0).scenePosition();
    // The window's caption buttons act while a popup is open: a press on one is none beside it.
    if (!item->contains(item->mapFromScene(scene)) && !FluModalShadeMask::passesAt(window, scene))
        QMetaObject::invokeMethod(this, &FluPressWatcher::pressedOutside, Qt::QueuedConnection);
    // The press is watched, not consumed: returning true would keep it from the window's items.
    return false;
}
