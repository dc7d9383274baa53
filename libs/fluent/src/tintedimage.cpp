#include "tintedimage.h"

#include "localpath.h"

#include <QFutureWatcher>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QQuickWindow>
#include <QtMath>
#include <QtConcurrent/QtConcurrentRun>

FluTintedImage::FluTintedImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

QImage FluTintedImage::tinted(const QImage &image, const QColor &color)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), color);
    return result;
}

void FluTintedImage::setSource(const QUrl &source)
{
    if (_source == source)
        return;
    _source = source;
    emit sourceChanged();

    ++_request;
    _image = QImage();
    _scaled = QImage();
    setImplicitSize(0, 0);
    update();
    const QString path = fluLocalPath(source);
    if (source.isEmpty()) {
        setStatus(Null);
        return;
    }
    if (path.isEmpty()) {
        setStatus(Error);
        return;
    }
    setStatus(Loading);
    // Made inside a component, the load starts once it is complete, when the item's size is known.
    if (isComponentComplete())
        requestLoad();
}

void FluTintedImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    if (_status == Loading)
        requestLoad();
}

// The read (a decode, a smooth scaling and a tint on a worker) starts at the polish before the next
// frame that shows the item. The empty and error views of every page are made hidden, and a screen
// may be made and replaced within one pass; neither reads a picture nobody sees, which at a start
// would take processor time from the first screen.
void FluTintedImage::requestLoad()
{
    _loadWanted = true;
    if (isVisible())
        polish();
}

void FluTintedImage::updatePolish()
{
    QQuickPaintedItem::updatePolish();
    if (_loadWanted && isVisible() && _status == Loading) {
        _loadWanted = false;
        startLoad();
    }
}

void FluTintedImage::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged && value.boolValue && _loadWanted)
        polish();
}

QSize FluTintedImage::targetSize(const QSize &imageSize, qreal dpr) const
{
    return imageSize.scaled(QSize(qCeil(width() * dpr), qCeil(height() * dpr)), Qt::KeepAspectRatio);
}

void FluTintedImage::startLoad()
{
    const QString path = fluLocalPath(_source);
    const quint64 request = _request;
    // The picture is also scaled and tinted there for the item's present size, so that its first
    // painting (which holds the GUI thread while the scene is taken) finds it ready.
    const QSizeF size(width(), height());
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : qApp->devicePixelRatio();
    const QColor color = _color;
    struct Result
    {
        QImage image;
        QImage scaled;
    };
    auto *watcher = new QFutureWatcher<Result>(this);
    connect(watcher, &QFutureWatcher<Result>::finished, this, [this, watcher, request, color] {
        watcher->deleteLater();
        const Result result = watcher->result();
        loaded(request, result.image, result.scaled, color);
    });
    watcher->setFuture(QtConcurrent::run([path, size, dpr, color] {
        QImageReader reader(path);
        Result result;
        result.image = reader.read();
        const QSize target = result.image.size().scaled(QSize(qCeil(size.width() * dpr), qCeil(size.height() * dpr)),
                                                        Qt::KeepAspectRatio);
        if (!result.image.isNull() && !target.isEmpty())
            result.scaled = tinted(result.image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), color);
        return result;
    }));
}

void FluTintedImage::loaded(quint64 request, const QImage &image, const QImage &scaled, const QColor &scaledColor)
{
    // A newer source was set meanwhile: its own load decides.
    if (request != _request)
        return;
    _image = image;
    // Kept when the colour is still the one it was tinted with; `paint` checks the size.
    _scaled = scaledColor == _color ? scaled : QImage();
    setImplicitSize(image.width(), image.height());
    setStatus(image.isNull() ? Error : Ready);
    update();
}

void FluTintedImage::setColor(const QColor &color)
{
    if (_color == color)
        return;
    _color = color;
    _scaled = QImage();
    update();
    emit colorChanged();
}

void FluTintedImage::setStatus(Status status)
{
    if (_status == status)
        return;
    _status = status;
    emit statusChanged();
}

void FluTintedImage::paint(QPainter *painter)
{
    if (_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize target = targetSize(_image.size(), dpr);
    if (target.isEmpty())
        return;
    if (_scaled.size() != target)
        _scaled = tinted(_image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), _color);
    const QSizeF shown = QSizeF(target) / dpr;
    const QRectF rect(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(rect, _scaled);
}
