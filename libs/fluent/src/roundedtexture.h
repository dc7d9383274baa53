#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QSGTextureProvider;

// Draws the texture of another item (an Image, or any item with `layer.enabled`, whose layer is its
// texture) cut to a rectangle with corners rounded by `radius`, and optionally faded out towards the
// bottom from `fadeStart` (a fraction of the height) to fully transparent at the bottom edge. Made of
// plain textured geometry, so it needs no shader effect: it serves as `layer.effect` (the layer sets
// `source`) or stands beside a hidden source item. Beside a hidden Image it places the picture as
// the Image would (`fillMode` Stretch, PreserveAspectFit or PreserveAspectCrop, with the Image's
// alignments), so a rounded picture needs no offscreen layer of its own.
//
// The software renderer draws no custom geometry: there the texture shows as a plain picture (square
// corners, unfaded).
class FluRoundedTexture : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(qreal fadeStart READ fadeStart WRITE setFadeStart NOTIFY fadeStartChanged)
    // Image.Stretch (0, the default: the texture fills the item), Image.PreserveAspectFit (1) or
    // Image.PreserveAspectCrop (2); the alignments are those of Image (Qt::Alignment values).
    Q_PROPERTY(int fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(int horizontalAlignment READ horizontalAlignment WRITE setHorizontalAlignment NOTIFY fillModeChanged)
    Q_PROPERTY(int verticalAlignment READ verticalAlignment WRITE setVerticalAlignment NOTIFY fillModeChanged)

public:
    explicit FluRoundedTexture(QQuickItem *parent = nullptr);

    QQuickItem *source() const { return _source; }
    void setSource(QQuickItem *source);
    qreal radius() const { return _radius; }
    void setRadius(qreal radius);
    qreal fadeStart() const { return _fadeStart; }
    void setFadeStart(qreal fadeStart);
    int fillMode() const { return _fillMode; }
    void setFillMode(int fillMode);
    int horizontalAlignment() const { return _horizontalAlignment; }
    void setHorizontalAlignment(int alignment);
    int verticalAlignment() const { return _verticalAlignment; }
    void setVerticalAlignment(int alignment);

signals:
    void sourceChanged();
    void radiusChanged();
    void fadeStartChanged();
    void fillModeChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void watchProvider(QSGTextureProvider *provider);

    QPointer<QQuickItem> _source;
    QPointer<QSGTextureProvider> _provider;
    QMetaObject::Connection _providerConnection;
    qreal _radius = 0;
    qreal _fadeStart = 1;
    int _fillMode = 0;
    int _horizontalAlignment = Qt::AlignHCenter;
    int _verticalAlignment = Qt::AlignVCenter;
};

// The outline of a rectangle of `size` with corners rounded by `radius` (clamped to half the shorter
// side) as a triangle list around its centre, in item coordinates; `segments` points per corner arc.
QList<QPointF> fluRoundedRectTriangles(const QSizeF &size, qreal radius, int segments);

// Where a picture of `textureSize` lands in an item of `itemSize` for an Image fill mode (0 stretch,
// 1 fit, 2 crop) and Image alignments, in item coordinates (larger than the item when cropped).
QRectF fluPictureRect(const QSizeF &itemSize, const QSizeF &textureSize, int fillMode, int horizontalAlignment,
                      int verticalAlignment);

// The part of the convex polygon `outline` inside `rect`, as a triangle list (empty when none).
QList<QPointF> fluClippedTriangles(const QList<QPointF> &outline, const QRectF &rect);
