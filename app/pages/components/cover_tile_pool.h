#pragma once
// The tiles of a grid, kept when their cells scroll away and handed to the cells that scroll in.
// GridView (unlike ListView) makes a new delegate for every cell that comes into view and drops the
// old ones, and a tile is some thirty objects: at a fast scroll, making them is most of a frame. A
// grid's cell is then a bare item that takes a tile here when it is made and gives it back when it
// goes; a kept tile keeps its bindings to the grid (sizes, settings) and gets the new cell's item.
//
// Tiles are made from `tile` in the component's own context, belong to the pool (they go with it)
// and are shown only while a cell holds them.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class CoverTilePool : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQmlComponent *tile READ tile WRITE setTile NOTIFY tileChanged)
    // Tiles made so far (kept or in cells); tests read it.
    Q_PROPERTY(int made READ made NOTIFY madeChanged)

public:
    explicit CoverTilePool(QObject *parent = nullptr);
    ~CoverTilePool() override;

    QQmlComponent *tile() const { return _tile; }
    void setTile(QQmlComponent *tile);
    int made() const { return _made; }

    // A kept tile, or a new one when none is kept, shown in `cell`; null when the component makes none.
    Q_INVOKABLE QQuickItem *take(QQuickItem *cell);
    // Takes `tile` out of its cell and keeps it for the next cell.
    Q_INVOKABLE void giveBack(QQuickItem *tile);

signals:
    void tileChanged();
    void madeChanged();

private:
    QPointer<QQmlComponent> _tile;
    QList<QPointer<QQuickItem>> _kept;
    int _made = 0;
};
