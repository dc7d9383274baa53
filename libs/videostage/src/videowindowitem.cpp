#include "videowindowitem.h"

#include "compositor.h"
#include "windowmove.h"

#include <QQuickWindow>
#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>

namespace {

QWindow *topLevelOf(QWindow *window)
{
    while (window && window->parent())
        window = window->parent();
    return window;
}

// Where `window`'s origin lies in its top-level window: each embedded window's place in its parent.
QPoint placeInTopLevel(const QWindow *window)
{
    QPoint at;
    for (; window && window->parent(); window = window->parent())
        at += window->position();
    return at;
}

}   // namespace

VideoWindowItem::VideoWindowItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

QSGNode *VideoWindowItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (!_clears) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<QSGGeometryNode *>(old);
    if (!node) {
        node = new QSGGeometryNode;
        auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 4);
        geometry->setDrawingMode(QSGGeometry::DrawTriangleStrip);
        node->setGeometry(geometry);
        node->setFlag(QSGNode::OwnsGeometry);
        // Transparent, written as it is: without blending, the pixels of the area become
        // transparent whatever lies under the item in the scene (a page's background).
        auto *material = new QSGFlatColorMaterial;
        material->setColor(Qt::transparent);
        material->setFlag(QSGMaterial::Blending, false);
        node->setMaterial(material);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    QSGGeometry::updateRectGeometry(node->geometry(), boundingRect());
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

VideoWindowItem::~VideoWindowItem()
{
    _follower.follow(nullptr, nullptr);
    giveBackground();
}

void VideoWindowItem::setVideoWindow(QWindow *window)
{
    if (_video == window)
        return;
    _video = window;
    sync();
    emit videoWindowChanged();
}

void VideoWindowItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    sync();
}

void VideoWindowItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged || change == ItemParentHasChanged)
        sync();
}

void VideoWindowItem::sync()
{
    QQuickWindow *shownIn = window();
    if (!_video || !shownIn) {
        _follower.follow(nullptr, nullptr);
        giveBackground();
        if (std::exchange(_clears, false))
            update();
        return;
    }
    // The item's area in the top-level window.
    const QRect area = mapRectToScene(boundingRect()).toAlignedRect().translated(placeInTopLevel(shownIn));
    // The window drawn transparent over the picture needs an alpha channel, which is chosen only
    // as the window is made: asked here, before the follower makes it.
    QWindow *top = topLevelOf(shownIn);
    windowsystem::prepareLeader(top);
    _follower.follow(top, _video);
    _follower.setArea(area);
    _follower.setShown(isVisible());
    if (!std::exchange(_clears, true))
        update();
    if (isVisible())
        takeBackground(shownIn);
    else
        giveBackground();
}

void VideoWindowItem::takeBackground(QQuickWindow *window)
{
    if (_transparent == window)
        return;
    giveBackground();
    _transparent = window;
    _formerColor = window->color();
    window->setColor(Qt::transparent);
}

void VideoWindowItem::giveBackground()
{
    if (QQuickWindow *window = std::exchange(_transparent, nullptr))
        window->setColor(_formerColor);
}

bool WindowSystemFace::startMove(QQuickItem *item, QPointF pressedAt)
{
    QQuickWindow *shownIn = item ? item->window() : nullptr;
    if (!shownIn)
        return false;
    // The press in the top-level window.
    const QPointF at = item->mapToScene(pressedAt) + placeInTopLevel(shownIn);
    if (!windowmove::startDrag(topLevelOf(shownIn), at, Qt::Edges()))
        return false;
    // The window manager keeps the drag and its release: the item lets go of the press now.
    item->ungrabMouse();
    return true;
}
