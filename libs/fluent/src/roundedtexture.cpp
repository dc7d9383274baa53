/*
 * Draws the texture of another item with rounded corners, or with a fade towards the bottom edge,
 * without an offscreen mask. The setters store a value and call update(); the scene graph then
 * calls updatePaintNode, which fetches the texture, places it with fluPictureRect and rebuilds the
 * child nodes. Shapes are built as convex outlines, clipped to the picture and cut into triangles
 * for texturedNode. The software renderer gets a plain image node instead, with neither rounding
 * nor fade. watchProvider requests a repaint when the source's texture changes.
 */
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
    // The renderer calls preprocess() only on nodes that carry this flag.
    TextureRootNode() { setFlag(UsePreprocess, true); }
    void preprocess() override
    {
        // A texture deleted in the meantime reads as null here, and one that is not dynamic fails
        // the cast; both leave nothing to update.
        if (auto *dynamic = qobject_cast<QSGDynamicTexture *>(texture.data()))
            dynamic->updateTexture();
    }
    QPointer<QSGTexture> texture;
};

// Textured triangles: the texture spread over `picture` (item coordinates), shown where the
// triangles lie.
QSGGeometryNode *texturedNode(const QList<QPointF> &points, const QRectF &picture, QSGTexture *texture)
{
    auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), int(points.size()));
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    // A texture may be a part of a larger atlas, so positions are mapped into its sub-rectangle
    // and not into 0..1. With a sub-rectangle starting at 0.5 and 0.25 wide, a point halfway
    // across the picture gets 0.5 + 0.5 * 0.25 = 0.625. The picture must have a width and height,
    // as both are divisors.
    const QRectF sub = texture->normalizedTextureSubRect();
    QSGGeometry::TexturedPoint2D *vertices = geometry->vertexDataAsTexturedPoint2D();
    for (int i = 0; i < points.size(); ++i) {
        const QPointF &p = points.at(i);
        vertices[i].set(float(p.x()), float(p.y()),
                        float(sub.left() + (p.x() - picture.left()) / picture.width() * sub.width()),
                        float(sub.top() + (p.y() - picture.top()) / picture.height() * sub.height()));
    }
    auto *material = new QSGTextureMaterial;
    material->setTexture(texture);
    material->setFiltering(QSGTexture::Linear);
    auto *node = new QSGGeometryNode;
    node->setGeometry(geometry);
    node->setMaterial(material);
    // The node deletes its geometry and materials with itself. The texture is not among them: it
    // stays with its provider.
    QSGNode::Flags flags = QSGNode::OwnsGeometry | QSGNode::OwnsMaterial;
    // A picture without alpha, once fully shown, is drawn without blending, as an Image draws it:
    // the renderer takes this material whenever the node's opacity is 1, and on a software
    // rasteriser a blended picture costs a read of every pixel under it in every frame.
    if (!texture->hasAlphaChannel()) {
        auto *opaque = new QSGOpaqueTextureMaterial;
        opaque->setTexture(texture);
        opaque->setFiltering(QSGTexture::Linear);
        node->setOpaqueMaterial(opaque);
        flags |= QSGNode::OwnsOpaqueMaterial;
    }
    node->setFlags(flags);
    return node;
}

QList<QPointF> rectOutline(const QRectF &rect)
{
    return {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()};
}

QList<QPointF> rectTriangles(const QRectF &rect)
{
    // Two triangles that share the diagonal from top left to bottom right; DrawTriangles takes
    // three separate points for each triangle.
    return {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.topLeft(), rect.bottomRight(), rect.bottomLeft()};
}

// The outline clockwise from the top-left corner's arc, one arc per corner.
QList<QPointF> roundedOutline(const QSizeF &size, qreal r, int segments)
{
    const qreal w = size.width();
    const qreal h = size.height();
    const QPointF centres[4] = {{r, r}, {w - r, r}, {w - r, h - r}, {r, h - r}};
    QList<QPointF> outline;
    outline.reserve(4 * (segments + 1));
    for (int corner = 0; corner < 4; ++corner) {
        // With y pointing down, growing angles turn clockwise and pi points left. The first arc
        // thus runs from (0, r) to (r, 0), and each next corner starts a quarter turn further.
        const qreal start = M_PI + corner * M_PI_2;
        // Both ends of the arc are included, which makes segments + 1 points per corner; the
        // straight sides come from joining one arc's last point to the next one's first.
        for (int s = 0; s <= segments; ++s) {
            const qreal angle = start + M_PI_2 * s / segments;
            outline.append(centres[corner] + QPointF(r * qCos(angle), r * qSin(angle)));
        }
    }
    return outline;
}

// A convex outline as triangles around its centre.
QList<QPointF> fanTriangles(const QList<QPointF> &outline, const QPointF &centre)
{
    QList<QPointF> triangles;
    triangles.reserve(outline.size() * 3);
    for (int i = 0; i < outline.size(); ++i) {
        triangles.append(centre);
        triangles.append(outline.at(i));
        // The modulo joins the last point to the first, closing the shape.
        triangles.append(outline.at((i + 1) % outline.size()));
    }
    return triangles;
}

}   // namespace

QList<QPointF> fluRoundedRectTriangles(const QSizeF &size, qreal radius, int segments)
{
    // A radius beyond half the shorter side would make the arcs overlap: for 40 by 20, a radius of
    // 30 becomes 10.
    const qreal r = qBound<qreal>(0, radius, qMin(size.width(), size.height()) / 2);
    // Fewer than one segment must not reach roundedOutline, which divides by that number.
    if (r <= 0 || segments < 1)
        return rectTriangles(QRectF(QPointF(0, 0), size));
    return fanTriangles(roundedOutline(size, r, segments), QPointF(size.width() / 2, size.height() / 2));
}

QRectF fluPictureRect(const QSizeF &itemSize, const QSizeF &textureSize, int fillMode, int horizontalAlignment,
                      int verticalAlignment)
{
    const QRectF item(QPointF(0, 0), itemSize);
    // Mode 1 fits the whole picture inside the item, mode 2 covers the item with it, and other
    // values stretch it. Empty sizes also end here, before they can become divisors.
    if ((fillMode != 1 && fillMode != 2) || textureSize.isEmpty() || itemSize.isEmpty())
        return item;
    const qreal widthScale = itemSize.width() / textureSize.width();
    const qreal heightScale = itemSize.height() / textureSize.height();
    // For an item of 200 by 100 and a texture of 100 by 100, mode 1 takes scale 1 and centres the
    // picture at x = 50; mode 2 takes scale 2, giving 200 by 200 at y = -50.
    const qreal scale = fillMode == 1 ? qMin(widthScale, heightScale) : qMax(widthScale, heightScale);
    const QSizeF size = textureSize * scale;
    // Negative where the picture overhangs the item, so the same alignment sums choose which part
    // is cropped.
    const qreal spareX = itemSize.width() - size.width();
    const qreal spareY = itemSize.height() - size.height();
    const qreal x = (horizontalAlignment & Qt::AlignLeft) ? 0 : (horizontalAlignment & Qt::AlignRight) ? spareX
                                                                                                       : spareX / 2;
    const qreal y = (verticalAlignment & Qt::AlignTop) ? 0 : (verticalAlignment & Qt::AlignBottom) ? spareY
                                                                                                   : spareY / 2;
    return QRectF(QPointF(x, y), size);
}

QList<QPointF> fluClippedTriangles(const QList<QPointF> &outline, const QRectF &rect)
{
    // One edge of the rectangle at a time (Sutherland-Hodgman); a convex outline stays convex.
    QList<QPointF> polygon = outline;
    // Walks the polygon's edges, keeping the points inside and adding a point where an edge
    // crosses the limit. A polygon already clipped to nothing passes through unchanged, since the
    // loop does not run.
    const auto clip = [&polygon](auto inside, auto cross) {
        QList<QPointF> kept;
        kept.reserve(polygon.size() + 4);
        for (int i = 0; i < polygon.size(); ++i) {
            const QPointF &a = polygon.at(i);
            const QPointF &b = polygon.at((i + 1) % polygon.size());
            if (inside(a)) {
                kept.append(a);
                if (!inside(b))
                    kept.append(cross(a, b));
            } else if (inside(b)) {
                kept.append(cross(a, b));
            }
        }
        polygon = kept;
    };
    // Crossings are computed only for edges with one end inside and one outside, so the two
    // coordinates in the divisor differ. For a limit of x = 10, the edge from (0, 0) to (20, 10)
    // gives (10, 5).
    const auto atX = [](qreal x) {
        return [x](const QPointF &a, const QPointF &b) { return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x())); };
    };
    const auto atY = [](qreal y) {
        return [y](const QPointF &a, const QPointF &b) { return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y); };
    };
    clip([&](const QPointF &p) { return p.x() >= rect.left(); }, atX(rect.left()));
    clip([&](const QPointF &p) { return p.x() <= rect.right(); }, atX(rect.right()));
    clip([&](const QPointF &p) { return p.y() >= rect.top(); }, atY(rect.top()));
    clip([&](const QPointF &p) { return p.y() <= rect.bottom(); }, atY(rect.bottom()));
    // Fewer than three points enclose no area; callers take the empty list as nothing to draw.
    if (polygon.size() < 3)
        return {};
    QPointF centre;
    for (const QPointF &p : std::as_const(polygon))
        centre += p;
    // The mean of a convex polygon's points lies within it, so the fan's triangles do not overlap.
    return fanTriangles(polygon, centre / qreal(polygon.size()));
}

FluRoundedTexture::FluRoundedTexture(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Without this flag the scene graph does not call updatePaintNode.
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

void FluRoundedTexture::setFillMode(int fillMode)
{
    if (_fillMode == fillMode)
        return;
    _fillMode = fillMode;
    update();
    emit fillModeChanged();
}

void FluRoundedTexture::setHorizontalAlignment(int alignment)
{
    if (_horizontalAlignment == alignment)
        return;
    _horizontalAlignment = alignment;
    update();
    // Both alignments are announced through fillModeChanged, so a listener there cannot tell which
    // of the three values changed.
    emit fillModeChanged();
}

void FluRoundedTexture::setVerticalAlignment(int alignment)
{
    if (_verticalAlignment == alignment)
        return;
    _verticalAlignment = alignment;
    update();
    emit fillModeChanged();
}

void FluRoundedTexture::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The nodes are in item coordinates, so a move alone needs no new geometry.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

// Drops the watched provider when the item changes scene; the next updatePaintNode looks it up
// again.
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
        _providerConnection = connect(
            provider, &QSGTextureProvider::textureChanged, this,
            [this] { update(); }, Qt::QueuedConnection);
    }
}

// Runs on the scene graph's render thread while the GUI thread is blocked, which is why the item's
// fields can be read here without a lock.
QSGNode *FluRoundedTexture::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    QSGTextureProvider *provider = (_source && _source->isTextureProvider()) ? _source->textureProvider() : nullptr;
    watchProvider(provider);
    QSGTexture *texture = provider ? provider->texture() : nullptr;
    const QSizeF size = this->size();
    // Returning null tells the scene graph that the item has no node any more, so the old one must
    // be deleted here, its children with it.
    if (!texture || size.isEmpty() || !window()) {
        delete old;
        return nullptr;
    }

    // The cast holds because this method returns nothing but a TextureRootNode or null.
    auto *root = static_cast<TextureRootNode *>(old);
    if (!root)
        root = new TextureRootNode;
    // The root is reused but its children are rebuilt, since their number and kind depend on the
    // size, the fade and the renderer.
    while (QSGNode *child = root->firstChild()) {
        root->removeChildNode(child);
        delete child;
    }
    // Set on every pass, as preprocess() must update the texture the new children draw.
    root->texture = texture;

    const QRectF box(QPointF(0, 0), size);
    const QRectF picture = fluPictureRect(size, texture->textureSize(), _fillMode, _horizontalAlignment, _verticalAlignment);
    const bool software = window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    if (software) {
        // The part of the picture inside the item, from the matching part of the texture.
        const QRectF shown = picture & box;
        if (shown.isEmpty())
            return root;
        const QSizeF pixels = texture->textureSize();
        QSGImageNode *image = window()->createImageNode();
        image->setTexture(texture);
        image->setRect(shown);
        // The source rectangle is in texture pixels. A 400 by 200 texture cropped into a 100 by
        // 100 item gives a picture 200 wide at x = -50, so the source starts at 50 / 200 * 400 =
        // 100 and is 200 wide.
        image->setSourceRect(QRectF((shown.left() - picture.left()) / picture.width() * pixels.width(),
                                    (shown.top() - picture.top()) / picture.height() * pixels.height(),
                                    shown.width() / picture.width() * pixels.width(),
                                    shown.height() / picture.height() * pixels.height()));
        image->setFiltering(QSGTexture::Linear);
        // The software renderer keeps a layer's picture upside down (the layer's default vertical
        // mirroring, which the GPU renderers undo themselves).
        if (qobject_cast<QSGDynamicTexture *>(texture))
            image->setTextureCoordinatesTransform(QSGImageNode::MirrorVertically);
        // Lets the root delete the image node along with itself.
        image->setFlag(QSGNode::OwnedByParent, true);
        root->appendChildNode(image);
    } else if (_fadeStart < 1) {
        // Opaque down to fadeStart, then bands of falling opacity (2 pixels or more each) down to the
        // bottom edge.
        const qreal fadeTop = qBound<qreal>(0, _fadeStart, 1) * size.height();
        // A fade that starts at the top leaves no opaque part. The radius plays no role in this
        // branch: the corners stay square.
        if (fadeTop > 0) {
            const QList<QPointF> opaque = fluClippedTriangles(rectOutline(QRectF(0, 0, size.width(), fadeTop)), picture);
            if (!opaque.isEmpty())
                root->appendChildNode(texturedNode(opaque, picture, texture));
        }
        const qreal fadeHeight = size.height() - fadeTop;
        // A fade of 100 pixels gets 50 bands; from 192 pixels on, the limit of 96 makes the bands
        // taller instead. A fade under 2 pixels still gets one band.
        const int bands = qBound(1, int(fadeHeight / 2), 96);
        for (int band = 0; band < bands; ++band) {
            const qreal top = fadeTop + fadeHeight * band / bands;
            // Computed like the next band's top, so neighbouring bands meet without a gap or
            // overlap.
            const qreal bottom = fadeTop + fadeHeight * (band + 1) / bands;
            const QList<QPointF> strip = fluClippedTriangles(rectOutline(QRectF(0, top, size.width(), bottom - top)), picture);
            if (strip.isEmpty())
                continue;
            auto *opacity = new QSGOpacityNode;
            // The opacity at the middle of the band: with 50 bands it falls from 0.99 in the first
            // to 0.01 in the last.
            opacity->setOpacity(1 - (band + 0.5) / bands);
            opacity->appendChildNode(texturedNode(strip, picture, texture));
            root->appendChildNode(opacity);
        }
    } else {
        // Clamped here as well, because roundedOutline takes the radius as given and the segment
        // count is derived from it.
        const qreal radius = qBound<qreal>(0, _radius, qMin(size.width(), size.height()) / 2);
        // About one segment per pixel of radius: 2 gives 3, 8 gives 8, and 40 stops at 16.
        const int segments = qBound(3, qCeil(radius), 16);
        const QList<QPointF> outline = radius > 0 ? roundedOutline(size, radius, segments) : rectOutline(box);
        // Stretched or cropped, the picture covers the item: its rounded outline as it is.
        const QList<QPointF> triangles = picture.contains(box) ? fluRoundedRectTriangles(size, radius, segments)
                                                               : fluClippedTriangles(outline, picture);
        // With a fitted picture smaller than the item, clipping confines the triangles to the
        // picture, so the texture is not sampled beyond its edges.
        if (!triangles.isEmpty())
            root->appendChildNode(texturedNode(triangles, picture, texture));
    }
    return root;
}
