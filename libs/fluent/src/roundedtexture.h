#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QSGTextureProvider;

// Draws the texture of another item (an Image, or any item with `layer.enabled`, whose layer is its
// texture) cut to a rectangle with corners rounded by `radius`, and optionally faded out towards the
// bottom from `fadeStart` (a fraction of the height) to fully transparent at the bottom edge. Made of
// plain textured geometry, so it needs no shader effect: it serves as `layer.effect` (the layer sets
// `source`) or stands beside a hidden source item.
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

public:
    explicit FluRoundedTexture(QQuickItem *parent = nullptr);

    QQuickItem *source() const { return _source; }
    void setSource(QQuickItem *source);
    qreal radius() const { return _radius; }
    void setRadius(qreal radius);
    qreal fadeStart() const { return _fadeStart; }
    void setFadeStart(qreal fadeStart);

signals:
    void sourceChanged();
    void radiusChanged();
    void fadeStartChanged();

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
    bool _shapeDirty = true;
};

// The outline of a rectangle of `size` with corners rounded by `radius` (clamped to half the shorter
// side) as a triangle list around its centre, in item coordinates; `segments` points per corner arc.
QList<QPointF> fluRoundedRectTriangles(const QSizeF &size, qreal radius, int segments);
