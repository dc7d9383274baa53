#include "tintedimage.h"

#include <QFutureWatcher>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QQuickWindow>
#include <QtMath>
#include <QtConcurrent/QtConcurrentRun>

namespace {

QString localPath(const QUrl &url)
{
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    if (url.isLocalFile())
        return url.toLocalFile();
    if (url.scheme().isEmpty())
        return url.path();
    return {};
}

} // namespace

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

    const quint64 request = ++_request;
    _image = QImage();
    _scaled = QImage();
    setImplicitSize(0, 0);
    update();
    const QString path = localPath(source);
    if (source.isEmpty()) {
        setStatus(Null);
        return;
    }
    if (path.isEmpty()) {
        setStatus(Error);
        return;
    }
    setStatus(Loading);
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, request] {
        watcher->deleteLater();
        loaded(request, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([path] {
        QImageReader reader(path);
        return reader.read();
    }));
}

void FluTintedImage::loaded(quint64 request, const QImage &image)
{
    // A newer source was set meanwhile: its own load decides.
    if (request != _request)
        return;
    _image = image;
    _scaled = QImage();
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
    const QSize target = _image.size().scaled(QSize(qCeil(width() * dpr), qCeil(height() * dpr)), Qt::KeepAspectRatio);
    if (target.isEmpty())
        return;
    if (_scaled.size() != target)
        _scaled = tinted(_image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), _color);
    const QSizeF shown = QSizeF(target) / dpr;
    const QRectF rect(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(rect, _scaled);
}
