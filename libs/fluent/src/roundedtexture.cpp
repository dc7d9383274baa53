#include "roundedtexture.h"

#include <QQuickWindow>
#include <QSGDynamicTexture>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGOpacityNode>
#include <QSGRendererInterface>
#include <QSGTextureMaterial>
#include <QSGTextureProvider>
#include <QtMath>

namespace {

// The root of the item's nodes. A layer's texture is rendered on demand: whoever draws it asks it to
// bring itself up to date before the frame, as Qt's own image node does.
class TextureRootNode : public QSGNode
{
public:
    TextureRootNode() { setFlag(UsePreprocess, true); }
    void preprocess() override
    {
        if (auto *dynamic = qobject_cast<QSGDynamicTexture *>(texture.data()))
            dynamic->updateTexture();
    }
    QPointer<QSGTexture> texture;
};

QSGGeometryNode *texturedNode(const QList<QPointF> &points, const QSizeF &size, QSGTexture *texture)
{
    auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), int(points.size()));
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    const QRectF sub = texture->normalizedTextureSubRect();
    QSGGeometry::TexturedPoint2D *vertices = geometry->vertexDataAsTexturedPoint2D();
    for (int i = 0; i < points.size(); ++i) {
        const QPointF &p = points.at(i);
        vertices[i].set(float(p.x()), float(p.y()), float(sub.left() + p.x() / size.width() * sub.width()),
                        float(sub.top() + p.y() / size.height() * sub.height()));
    }
    auto *material = new QSGTextureMaterial;
    material->setTexture(texture);
    material->setFiltering(QSGTexture::Linear);
    auto *node = new QSGGeometryNode;
    node->setGeometry(geometry);
    node->setMaterial(material);
    node->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
    return node;
}

QList<QPointF> rectTriangles(const QRectF &rect)
{
    return {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.topLeft(), rect.bottomRight(), rect.bottomLeft()};
}

} // namespace

QList<QPointF> fluRoundedRectTriangles(const QSizeF &size, qreal radius, int segments)
{
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal r = qBound<qreal>(0, radius, qMin(w, h) / 2);
    if (r <= 0 || segments < 1)
        return rectTriangles(QRectF(QPointF(0, 0), size));
    // The outline clockwise from the top-left corner's arc, one arc per corner.
    const QPointF centres[4] = {{r, r}, {w - r, r}, {w - r, h - r}, {r, h - r}};
    QList<QPointF> outline;
    outline.reserve(4 * (segments + 1));
    for (int corner = 0; corner < 4; ++corner) {
        const qreal start = M_PI + corner * M_PI_2;
        for (int s = 0; s <= segments; ++s) {
            const qreal angle = start + M_PI_2 * s / segments;
            outline.append(centres[corner] + QPointF(r * qCos(angle), r * qSin(angle)));
        }
    }
    const QPointF centre(w / 2, h / 2);
    QList<QPointF> triangles;
    triangles.reserve(outline.size() * 3);
    for (int i = 0; i < outline.size(); ++i) {
        triangles.append(centre);
        triangles.append(outline.at(i));
        triangles.append(outline.at((i + 1) % outline.size()));
    }
    return triangles;
}

FluRoundedTexture::FluRoundedTexture(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void FluRoundedTexture::setSource(QQuickItem *source)
{
    if (_source == source)
        return;
    _source = source;
    update();
    emit sourceChanged();
}

void FluRoundedTexture::setRadius(qreal radius)
{
    if (qFuzzyCompare(_radius, radius))
        return;
    _radius = radius;
    update();
    emit radiusChanged();
}

void FluRoundedTexture::setFadeStart(qreal fadeStart)
{
    if (qFuzzyCompare(_fadeStart, fadeStart))
        return;
    _fadeStart = fadeStart;
    update();
    emit fadeStartChanged();
}

void FluRoundedTexture::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void FluRoundedTexture::itemChange(ItemChange change, const ItemChangeData &value)
{
    // A texture provider belongs to the scene graph of one window.
    if (change == ItemSceneChange)
        watchProvider(nullptr);
    QQuickItem::itemChange(change, value);
}

void FluRoundedTexture::watchProvider(QSGTextureProvider *provider)
{
    if (_provider == provider)
        return;
    disconnect(_providerConnection);
    _provider = provider;
    if (provider) {
        // Emitted on the render thread: the item repaints on its own thread.
        _providerConnection = connect(provider, &QSGTextureProvider::textureChanged, this,
                                      [this] { update(); }, Qt::QueuedConnection);
    }
}

QSGNode *FluRoundedTexture::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    QSGTextureProvider *provider = (_source && _source->isTextureProvider()) ? _source->textureProvider() : nullptr;
    watchProvider(provider);
    QSGTexture *texture = provider ? provider->texture() : nullptr;
    const QSizeF size = this->size();
    if (!texture || size.isEmpty() || !window()) {
        delete old;
        return nullptr;
    }

    auto *root = static_cast<TextureRootNode *>(old);
    if (!root)
        root = new TextureRootNode;
    while (QSGNode *child = root->firstChild()) {
        root->removeChildNode(child);
        delete child;
    }
    root->texture = texture;

    const bool software = window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    if (software) {
        QSGImageNode *image = window()->createImageNode();
        image->setTexture(texture);
        image->setRect(QRectF(QPointF(0, 0), size));
        image->setFiltering(QSGTexture::Linear);
        // The software renderer keeps a layer's picture upside down (the layer's default vertical
        // mirroring, which the GPU renderers undo themselves).
        if (qobject_cast<QSGDynamicTexture *>(texture))
            image->setTextureCoordinatesTransform(QSGImageNode::MirrorVertically);
        image->setFlag(QSGNode::OwnedByParent, true);
        root->appendChildNode(image);
    } else if (_fadeStart < 1) {
        // Opaque down to fadeStart, then bands of falling opacity (2 pixels or more each) down to the
        // bottom edge.
        const qreal fadeTop = qBound<qreal>(0, _fadeStart, 1) * size.height();
        if (fadeTop > 0)
            root->appendChildNode(texturedNode(rectTriangles(QRectF(0, 0, size.width(), fadeTop)), size, texture));
        const qreal fadeHeight = size.height() - fadeTop;
        const int bands = qBound(1, int(fadeHeight / 2), 96);
        for (int band = 0; band < bands; ++band) {
            const qreal top = fadeTop + fadeHeight * band / bands;
            const qreal bottom = fadeTop + fadeHeight * (band + 1) / bands;
            auto *opacity = new QSGOpacityNode;
            opacity->setOpacity(1 - (band + 0.5) / bands);
            opacity->appendChildNode(texturedNode(rectTriangles(QRectF(0, top, size.width(), bottom - top)), size, texture));
            root->appendChildNode(opacity);
        }
    } else {
        const int segments = qBound(3, qCeil(_radius), 16);
        root->appendChildNode(texturedNode(fluRoundedRectTriangles(size, _radius, segments), size, texture));
    }
    return root;
}
