#include "common/cache/image_provider.h"
#include "common/state/holder_guard.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QQuickTextureFactory>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>

#include "common/cache/image_cache_manager.h"

QString imageSource(const std::optional<QString> &address)
{
    if (!address || address->isEmpty())
        return {};
    return QStringLiteral("image://") + QLatin1String(ZelvoImageProvider::providerId) + QLatin1Char('/')
        + QString::fromLatin1(QUrl::toPercentEncoding(*address));
}

namespace {

QImage decode(const QString &path, const QSize &requested)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (requested.isValid() && !requested.isEmpty()) {
        // Only ever scaled down, keeping the aspect ratio.
        const QSize full = reader.size();
        if (full.isValid() && (full.width() > requested.width() || full.height() > requested.height()))
            reader.setScaledSize(full.scaled(requested, Qt::KeepAspectRatio));
    }
    return reader.read();
}

class ZelvoImageResponse : public QQuickImageResponse
{
public:
    ZelvoImageResponse(const QString &url, const QSize &requestedSize)
    {
        const ObjectGuard self(this);
        // Read on the UI thread and the decoding worker: a picture no longer wanted is neither
        // fetched nor decoded.
        const std::shared_ptr<const std::atomic<bool>> cancelled = _cancelled;
        // The cache lives on the UI thread; image readers call from their own thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, url, requestedSize, cancelled] {
                if (!self || *cancelled)
                    return;
                FileStream *stream = ImageCacheManager::instance().cacheManager().getFileStream(url);
                auto delivered = std::make_shared<bool>(false);
                QObject::connect(stream, &FileStream::fileReady, stream, [self, requestedSize, delivered, cancelled](const FileInfo &info) {
                    if (*delivered || *cancelled)
                        return;
                    *delivered = true;
                    const QString path = info.path;
                    QFuture<QImage> decoding = QtConcurrent::run([path, requestedSize, cancelled] {
                        return *cancelled ? QImage() : decode(path, requestedSize);
                    });
                    // The decoded picture goes from the worker straight to the response's own thread
                    // (the image reader's), not through the UI thread: a scrolled grid decodes hundreds
                    // of pictures a second. The watcher belongs to the response and goes with it.
                    QMetaObject::invokeMethod(
                        self.get(), [self, decoding] {
                            if (self)
                                self->_deliver(decoding);
                        },
                        Qt::QueuedConnection);
                });
                QObject::connect(stream, &FileStream::failed, stream, [self, delivered](const QString &error) {
                    if (*delivered)
                        return;
                    *delivered = true;
                    if (self)
                        QMetaObject::invokeMethod(self.get(), [self, error] {
                            if (self)
                                self->_finish(QImage(), error);
                        });
                });
                QObject::connect(stream, &FileStream::finished, stream, &QObject::deleteLater);
            },
            Qt::QueuedConnection);
    }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(_image);
    }
    QString errorString() const override { return _error; }

    // The engine no longer wants the picture (its Image took another address, or went): what has
    // not begun is dropped, and the response ends at once, as the engine needs it to. A carousel
    // sized twice in one go at the start, or a grid flicked past its tiles, asked for pictures whose
    // fetching and decoding nobody would see.
    void cancel() override
    {
        _cancelled->store(true);
        QMetaObject::invokeMethod(
            this, [this] { _finish(QImage(), QStringLiteral("Cancelled")); }, Qt::QueuedConnection);
    }

private:
    void _deliver(QFuture<QImage> decoding)
    {
        auto *watcher = new QFutureWatcher<QImage>(this);
        connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher] {
            const QImage image = watcher->result();
            watcher->deleteLater();
            _finish(image, image.isNull() ? QStringLiteral("The image could not be decoded") : QString());
        });
        watcher->setFuture(decoding);
    }

    void _finish(const QImage &image, const QString &error)
    {
        if (_finished)
            return;
        _finished = true;
        _image = image;
        _error = error;
        emit finished();
    }

    QImage _image;
    QString _error;
    bool _finished = false;
    const std::shared_ptr<std::atomic<bool>> _cancelled = std::make_shared<std::atomic<bool>>(false);
};

}   // namespace

QQuickImageResponse *ZelvoImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    return new ZelvoImageResponse(QUrl::fromPercentEncoding(id.toUtf8()), requestedSize);
}
