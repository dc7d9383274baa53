#include "windowcontaineritem.h"

#include <QQuickWindow>

WindowContainerItem::WindowContainerItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, false);
}

WindowContainerItem::~WindowContainerItem()
{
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

void WindowContainerItem::release(QWindow *window)
{
    if (!window)
        return;
    // Give the window back as a top-level window, hidden, so that it outlives the scene safely.
    window->setVisible(false);
    window->setParent(nullptr);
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
    if (!_window)
        return;
    QQuickWindow *host = window();
    if (!host) {
        release(_window);
        _parentWindow = nullptr;
        return;
    }
    if (_window->parent() != host) {
        _window->setParent(host);
        _parentWindow = host;
    }
    const QRect area = mapRectToScene(boundingRect()).toAlignedRect();
    _window->setGeometry(area);
    _window->setVisible(isVisible() && area.width() > 0 && area.height() > 0);
}
