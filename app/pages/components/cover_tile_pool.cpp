/*
 * Lends tiles to grid cells and takes them back: take reuses a kept tile or creates one, and
 * giveBack detaches a tile from its cell and keeps it, still owned by the pool.
 */
#include "pages/components/cover_tile_pool.h"

#include <QQmlContext>
#include <QQmlEngine>

CoverTilePool::CoverTilePool(QObject *parent)
    : QObject(parent) {}

CoverTilePool::~CoverTilePool() = default;

void CoverTilePool::setTile(QQmlComponent *tile)
{
    if (_tile == tile)
        return;
    _tile = tile;
    emit tileChanged();
}

QQuickItem *CoverTilePool::take(QQuickItem *cell)
{
    while (!_kept.isEmpty()) {
        QQuickItem *tile = _kept.takeLast();
        // The entry has turned null if its tile was deleted while it was kept.
        if (!tile)
            continue;
        tile->setParentItem(cell);
        return tile;
    }
    if (!_tile)
        return nullptr;
    QQmlContext *context = _tile->creationContext() ? _tile->creationContext() : qmlContext(this);
    // Creation is split in two so that the tile has its owner and its cell before it completes.
    QObject *made = _tile->beginCreate(context);
    auto *tile = qobject_cast<QQuickItem *>(made);
    if (!tile) {
        delete made;
        return nullptr;
    }
    // The pool owns its tiles: they outlive the cells that show them.
    QQmlEngine::setObjectOwnership(tile, QQmlEngine::CppOwnership);
    tile->setParent(this);
    tile->setParentItem(cell);
    _tile->completeCreate();
    ++_made;
    emit madeChanged();
    return tile;
}

void CoverTilePool::giveBack(QQuickItem *tile)
{
    // Ignores null and tiles that this pool did not make.
    if (!tile || tile->parent() != this)
        return;
    tile->setParentItem(nullptr);
    _kept.append(tile);
}
