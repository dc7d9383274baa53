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

#include <memory>

#include "common/cache/image_cache_manager.h"
#include "httprules/addressvalues.h"

QString imageSource(const std::optional<QString> &address)
{
    if (!address || address->isEmpty())
        return {};
    return QStringLiteral("image://") + QLatin1String(ZelvoImageProvider::providerId) + QLatin1Char('/')
        + httprules::encodedValue(*address);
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
    // What the UI thread keeps of the request: its stream, and whether the engine gave it up.
    struct Request
    {
        QPointer<FileStream> stream;
        bool cancelled = false;
    };

public:
    ZelvoImageResponse(const QString &url, const QSize &requestedSize)
    {
        const ObjectGuard self(this);
        // The cache lives on the UI thread; image readers call from their own thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, request = _request, url, requestedSize] {
                if (!self || request->cancelled)
                    return;
                FileStream *stream = ImageCacheManager::instance().cacheManager().getFileStream(url);
                request->stream = stream;
                auto delivered = std::make_shared<bool>(false);
                QObject::connect(stream, &FileStream::fileReady, stream, [self, requestedSize, delivered](const FileInfo &info) {
                    if (*delivered)
                        return;
                    *delivered = true;
                    const QString path = info.path;
                    QFuture<QImage> decoding = QtConcurrent::run([path, requestedSize] { return decode(path, requestedSize); });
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

    // The engine no longer needs the picture (its item was given another address or went away,
    // as a tile of a scrolled grid does): the stream goes, which drops a download still waiting
    // for its turn, and the response ends now, as the engine expects of a cancelled one.
    void cancel() override
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [request = _request] {
                request->cancelled = true;
                // Deleted at once: a file event already posted to it is not delivered.
                delete request->stream.data();
            },
            Qt::QueuedConnection);
        const ObjectGuard self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->_finish(QImage(), QStringLiteral("Cancelled"));
            },
            Qt::QueuedConnection);
    }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(_image);
    }
    QString errorString() const override { return _error; }

private:
    void _deliver(QFuture<QImage> decoding)
    {
        if (_ended)
            return;
        auto *watcher = new QFutureWatcher<QImage>(this);
        connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher] {
            const QImage image = watcher->result();
            watcher->deleteLater();
            _finish(image, image.isNull() ? QStringLiteral("The image could not be decoded") : QString());
        });
        watcher->setFuture(decoding);
    }

    // Once: by the picture, its failure or the cancel, whichever comes first.
    void _finish(const QImage &image, const QString &error)
    {
        if (_ended)
            return;
        _ended = true;
        _image = image;
        _error = error;
        emit finished();
    }

    // Read and written on the UI thread only.
    const std::shared_ptr<Request> _request = std::make_shared<Request>();
    // The response's own thread.
    bool _ended = false;
    QImage _image;
    QString _error;
};

}   // namespace

QQuickImageResponse *ZelvoImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    return new ZelvoImageResponse(QUrl::fromPercentEncoding(id.toUtf8()), requestedSize);
}
