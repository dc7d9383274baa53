#include "common/cache/image_cache_manager.h"
#include "common/state/holder_guard.h"

#include <QCoreApplication>
#include <QFile>
#include <QFutureWatcher>
#include <QRegularExpression>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

#include "common/cache/cache_file.h"
#include "common/network/http_util.h"
#include "common/network/network_context.h"

namespace {
ImageCacheManager *g_images = nullptr;
}   // namespace

// ---- helpers

QString fileExtensionForContentType(const QString &contentType)
{
    const QString mediaType = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    QString subtype = mediaType.section(QLatin1Char('/'), 1);
    subtype = subtype.section(QLatin1Char('+'), 0, 0);
    static const QRegularExpression safe(QStringLiteral("^[a-z0-9]{1,8}$"));
    if (!safe.match(subtype).hasMatch())
        return {};
    return QLatin1Char('.') + subtype;
}

qint64 validSecondsOf(const HttpHeaders &headers)
{
    const QString cacheControl = headers.value(QStringLiteral("cache-control"));
    if (cacheControl.isEmpty())
        return 7 * 24 * 3600;
    qint64 seconds = 0;
    for (const QString &part : cacheControl.split(QLatin1Char(','))) {
        const QString directive = part.trimmed().toLower();
        if (directive == QLatin1String("no-cache"))
            return 0;
        if (directive.startsWith(QLatin1String("max-age="))) {
            bool ok = false;
            const qint64 n = directive.mid(8).toLongLong(&ok, 10);
            if (ok && n > 0)
                seconds = n;
        }
    }
    return seconds;
}

// ---- Http2FileService

// One system proxy lookup and everybody waiting for it. Requests of one server asked before the
// lookup began on its worker share its answer: it is the answer each would have had from a
// lookup of its own begun then, so a changed proxy setting still reaches the next request. A
// scrolled grid asks for hundreds of pictures a second, and each lookup of its own cost a worker
// task, a thread of libproxy's and a hop back to the UI thread.
struct Http2FileService::ProxyLookup
{
    // Set by the worker as the lookup begins (shared with it: the watcher stays on the UI thread).
    const std::shared_ptr<std::atomic_bool> begun = std::make_shared<std::atomic_bool>(false);
    QFutureWatcher<QList<QNetworkProxy>> watcher;
};

Http2FileService::Http2FileService() = default;
Http2FileService::~Http2FileService() = default;

QCoro::Task<FileServiceResponse> Http2FileService::get(QString url, HttpHeaders headers)
{
    // The system's proxy for this address, asked on a worker: Qt's lookup (libproxy here) blocks
    // its caller until its own thread has an answer. The service outlives the call (its caller
    // holds it).
    const QUrl address(url);
    const QString server = address.scheme() + QLatin1String("://") + address.host() + QLatin1Char(':')
        + QString::number(address.port());
    std::shared_ptr<ProxyLookup> lookup = _waitingLookups.value(server);
    if (!lookup || *lookup->begun) {
        lookup = std::make_shared<ProxyLookup>();
        _waitingLookups.insert(server, lookup);
        ++_lookups;
        lookup->watcher.setFuture(QtConcurrent::run([begun = lookup->begun, ask = HttpUtil::systemProxyLookup(), address] {
            // From here on a new request of this server needs a lookup of its own.
            *begun = true;
            QList<QNetworkProxy> found;
            try {
                for (const QNetworkProxy &p : ask(address)) {
                    if (p.type() != QNetworkProxy::NoProxy && p.type() != QNetworkProxy::DefaultProxy)
                        found.append(p);
                }
            } catch (...) {
            }
            return found;
        }));
    }
    // Every request waiting for this lookup resumes in the one event of its end.
    co_await qCoro(&lookup->watcher, &QFutureWatcherBase::finished);
    if (const auto it = _waitingLookups.constFind(server); it != _waitingLookups.cend() && *it == lookup)
        _waitingLookups.erase(it);
    const QList<QNetworkProxy> proxies = lookup->watcher.result();
    const QString signature = proxySignature(proxies);
    if (!_transport || !_proxySignature || *_proxySignature != signature) {
        _proxySignature = signature;
        TransportSettings s;
        s.http2 = true;
        s.ignoreSslCertificates = network_context::settings().ignoreSSLCertificates;
        // Only the system's roots: the extra authority of the API clients is not trusted here.
        if (!proxies.isEmpty()) {
            QNetworkProxy p = proxies.first();
            if (p.type() == QNetworkProxy::HttpCachingProxy)
                p.setType(QNetworkProxy::HttpProxy);
            if (p.type() == QNetworkProxy::HttpProxy || p.type() == QNetworkProxy::Socks5Proxy)
                s.proxy = p;
        }
        _transport = std::make_shared<NetworkTransport>(s);
        ++_builds;
    }
    RequestOptions options;
    options.path = url;
    options.responseType = ResponseType::bytes;
    options.headers.set(QStringLiteral("user-agent"), HttpUtil::userAgent());
    for (const auto &[name, values] : headers.entries())
        options.headers.set(name, values);
    auto transport = _transport;
    QCoro::Task<RawResponse> fetching = transport->fetch(std::move(options), QByteArray());
    RawResponse raw = co_await std::move(fetching);
    FileServiceResponse answer;
    answer.statusCode = raw.statusCode;
    answer.headers = raw.headers;
    answer.body = std::move(raw.body);
    answer.receivedAt = QDateTime::currentDateTimeUtc();
    co_return answer;
}

// ---- ZelvoWebHelper

ZelvoWebHelper::ZelvoWebHelper(FileCacheStore *store, std::shared_ptr<FileService> service, QObject *parent)
    : QObject(parent), _store(store), _service(std::move(service))
{
}

QString ZelvoWebHelper::extractDomain(const QString &url)
{
    const QUrl parsed(url);
    return parsed.isValid() && !parsed.host().isEmpty() ? parsed.host() : QStringLiteral("unknown");
}

ZelvoWebHelper::DomainPool &ZelvoWebHelper::_getPool(const QString &url)
{
    const QString host = extractDomain(url);
    auto it = _pools.find(host);
    if (it == _pools.end()) {
        DomainPool pool;
        pool.limit = dynamic_cast<Http2FileService *>(_service.get()) ? 20 : _service->concurrentFetches();
        it = _pools.insert(host, pool);
    }
    return *it;
}

int ZelvoWebHelper::runningFor(const QString &host) const
{
    return _pools.value(host).running;
}
int ZelvoWebHelper::queuedFor(const QString &host) const
{
    const QQueue<QueueItem> queue = _pools.value(host).queue;
    return int(std::count_if(queue.cbegin(), queue.cend(), [this](const QueueItem &item) {
        const auto download = item.download.lock();
        return download && _downloads.value(item.key) == download;
    }));
}
int ZelvoWebHelper::limitFor(const QString &host) const
{
    return _pools.value(host).limit;
}

std::shared_ptr<FileDownload> ZelvoWebHelper::downloadFile(const QString &url, const QString &key)
{
    if (auto running = _downloads.value(key))
        return running;
    auto download = std::make_shared<FileDownload>();
    download->_key = key;
    _downloads.insert(key, download);
    _downloadOrAddToQueue(url, key);
    return download;
}

void ZelvoWebHelper::listenUntilGone(const std::shared_ptr<FileDownload> &download, QObject *listener)
{
    if (!download || !listener || download->_finished)
        return;
    ++download->_listeners;
    const std::weak_ptr<FileDownload> weak = download;
    connect(listener, &QObject::destroyed, this, [this, weak] {
        const auto d = weak.lock();
        if (d && --d->_listeners == 0 && !d->_started && !d->_finished)
            _drop(d);
    });
}

// The download leaves the map; its place in the queue is skipped when its turn comes.
void ZelvoWebHelper::_drop(const std::shared_ptr<FileDownload> &download)
{
    if (_downloads.value(download->_key) == download)
        _downloads.remove(download->_key);
    download->_finished = true;
    download->_error = QStringLiteral("Nobody waits for the image any more");
}

void ZelvoWebHelper::_downloadOrAddToQueue(const QString &url, const QString &key)
{
    DomainPool &pool = _getPool(url);
    const std::shared_ptr<FileDownload> download = _downloads.value(key);
    if (pool.running < pool.limit) {
        ++pool.running;
        if (download)
            download->_started = true;
        _run(url, key);
    } else {
        pool.queue.enqueue({url, key, download});
    }
}

void ZelvoWebHelper::_checkQueue(const QString &host)
{
    auto it = _pools.find(host);
    if (it == _pools.end())
        return;
    // The first waiting download that is still wanted.
    while (!it->queue.isEmpty()) {
        const QueueItem item = it->queue.dequeue();
        const std::shared_ptr<FileDownload> download = item.download.lock();
        if (download && _downloads.value(item.key) == download && !download->_finished) {
            _downloadOrAddToQueue(item.url, item.key);
            return;
        }
    }
}

QCoro::Task<void> ZelvoWebHelper::_run(QString url, QString key)
{
    const ObjectGuard self(this);
    std::shared_ptr<FileDownload> download = _downloads.value(key);
    QPointer<FileDownload> target(download.get());
    std::optional<FileInfo> info;
    QString error;
    try {
        QCoro::Task<FileInfo> updating = _updateFile(url, key, target);
        info = co_await std::move(updating);
    } catch (const HttpError &e) {
        error = e.message().isEmpty() ? e.causeText() : e.message();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (download) {
        download->_finished = true;
        if (info) {
            download->_info = info;
            emit download->fileReady(*info);
        } else {
            download->_error = error;
            emit download->failed(error);
        }
        emit download->finished();
    }
    if (!self)
        co_return;
    const QString host = extractDomain(url);
    auto it = _pools.find(host);
    if (it != _pools.end())
        --it->running;
    _downloads.remove(key);
    _checkQueue(host);
}

QCoro::Task<FileInfo> ZelvoWebHelper::_updateFile(QString url, QString key, QPointer<FileDownload> download)
{
    if (!_store)
        throw std::runtime_error("The image store is gone");
    const ObjectGuard self(this);
    CacheObject record;
    if (auto known = _store->get(key)) {
        record = *known;
        record.url = key;
    } else {
        record.key = key;
        record.url = key;   // the address as the key names it: without a password
        record.fileName = FileCacheStore::newFileName();
        record.validTill = QDateTime::currentDateTimeUtc();
    }
    HttpHeaders headers;
    if (!record.eTag.isEmpty())
        headers.set(QStringLiteral("if-none-match"), record.eTag);
    auto service = _service;
    QCoro::Task<FileServiceResponse> asking = service->get(url, headers);
    FileServiceResponse answer = co_await std::move(asking);
    if (!self || !_store)
        throw std::runtime_error("The image store is gone");

    const int status = answer.statusCode;
    if (status != 200 && status != 202 && status != 304)
        throw std::runtime_error(("Invalid statusCode: " + QString::number(status)).toStdString());

    const QString extension = fileExtensionForContentType(answer.headers.value(QStringLiteral("content-type")));
    // A new picture goes into a file of its own: the one the record names stays whole, and of the
    // length recorded, until the record names the new one (the store then removes the old file).
    if (status != 304)
        record.fileName = FileCacheStore::newFileName(extension);
    record.validTill = answer.receivedAt.addSecs(validSecondsOf(answer.headers));
    record.eTag = answer.headers.value(QStringLiteral("etag"));
    if (status == 200 || status == 202) {
        // The folder is made again (when it went) by the worker that writes the file.
        QByteArray body = std::move(answer.body);
        const qint64 size = body.size();
        QFuture<bool> writing = QtConcurrent::run([fileSystem = _store->fileSystem(), name = record.fileName, body] {
            return fileSystem.writeFile(name, body);
        });
        const bool written = co_await writing;
        if (!self || !_store)
            throw std::runtime_error("The image store is gone");
        if (!written)
            throw std::runtime_error("The image file could not be written");
        if (download)
            emit download->progress(size, answer.headers.contains(QStringLiteral("content-length")) ? size : -1);
        record.length = size;
    }
    // The store removes the file of the record this one replaces.
    _store->put(record);
    co_return FileInfo{_store->filePath(record), record.validTill, url};
}

// ---- ZelvoCacheManager

ZelvoCacheManager::ZelvoCacheManager(std::unique_ptr<FileCacheStore> store, std::shared_ptr<FileService> service,
                                     QObject *parent)
    : QObject(parent), _store(std::move(store)), _service(std::move(service))
{
    _webHelper = new ZelvoWebHelper(_store.get(), _service, this);
}

ZelvoCacheManager::ZelvoCacheManager(std::unique_ptr<FileCacheStore> store, ZelvoCacheManager &predecessor,
                                     QObject *parent)
    : QObject(parent), _store(std::move(store)), _service(predecessor._service),
      _webHelper(std::exchange(predecessor._webHelper, nullptr))
{
    _webHelper->setParent(this);
    _webHelper->setStore(_store.get());
}

std::optional<FileInfo> ZelvoCacheManager::getFileFromCache(const QString &key)
{
    const auto record = _store->get(key);
    if (!record)
        return std::nullopt;
    return FileInfo{_store->filePath(*record), record->validTill, record->url};
}

void ZelvoCacheManager::emptyCache()
{
    _store->emptyCache();
}

FileStream *ZelvoCacheManager::getFileStream(const QString &url)
{
    // The index names a picture by its address without the password of "user:password@": the
    // index is no place for a secret.
    const QUrl address(url);
    const QString key = address.password().isEmpty() ? url : address.adjusted(QUrl::RemovePassword).toString(QUrl::FullyEncoded);
    auto *stream = new FileStream;
    const std::optional<FileInfo> cached = getFileFromCache(key);
    const bool fresh = cached && cached->validTill >= QDateTime::currentDateTimeUtc();
    // Signals are delivered after the caller has connected.
    QMetaObject::invokeMethod(
        stream,
        // The download queue, not the manager: a manager replaced meanwhile (the lifetime changed)
        // has handed its queue on.
        [stream, url, key, cached, fresh, helper = _webHelper] {
            if (cached)
                emit stream->fileReady(*cached);
            if (fresh) {
                emit stream->finished();
                return;
            }
            if (!helper) {
                // The program is ending: the image reader still hears of its end.
                if (!cached)
                    emit stream->failed(QStringLiteral("The image store is gone"));
                emit stream->finished();
                return;
            }
            std::shared_ptr<FileDownload> download = helper->downloadFile(url, key);
            helper->listenUntilGone(download, stream);
            auto deliver = [stream, cached, download] {
                if (auto info = download->fileInfo())
                    emit stream->fileReady(*info);
                else if (!cached)
                    emit stream->failed(download->errorString());
                emit stream->finished();
            };
            if (download->isFinished()) {
                deliver();
                return;
            }
            if (!cached)
                connect(download.get(), &FileDownload::progress, stream, &FileStream::progress);
            connect(download.get(), &FileDownload::finished, stream, deliver);
        },
        Qt::QueuedConnection);
    return stream;
}

// ---- ImageCacheManager

ImageCacheManager::ImageCacheManager(QObject *parent)
    : QObject(parent), _service(std::make_shared<Http2FileService>())
{
    refreshConfig();
}

void ImageCacheManager::init()
{
    if (!g_images)
        g_images = new ImageCacheManager(QCoreApplication::instance());
}

bool ImageCacheManager::hasInstance()
{
    return g_images != nullptr;
}

ImageCacheManager &ImageCacheManager::instance()
{
    if (!g_images)
        init();
    return *g_images;
}

void ImageCacheManager::refreshConfig()
{
    ZelvoCacheManager *old = _manager;
    auto store = FileCacheStore::rebuild(old ? &old->store() : nullptr,
                                         CacheFileSystem(QStringLiteral("image"), network_context::applicationSupportDir()),
                                         network_context::settings().imageCacheStaleDays);
    if (old) {
        // The new manager takes the downloads under way and waiting, so that they end into the new
        // store; the old one then holds nothing that runs.
        _manager = new ZelvoCacheManager(std::move(store), *old, this);
        old->deleteLater();
    } else {
        _manager = new ZelvoCacheManager(std::move(store), _service, this);
    }
}

void ImageCacheManager::preload(const QStringList &urls)
{
    for (const QString &url : urls) {
        FileStream *stream = _manager->getFileStream(url);
        // Owned here until its download has ended, so nothing is left behind.
        stream->setParent(this);
        connect(stream, &FileStream::finished, stream, &QObject::deleteLater);
    }
}

qint64 ImageCacheManager::getCacheSize() const
{
    return _manager ? _manager->store().folderSize() : 0;
}

void ImageCacheManager::clearCache()
{
    _manager->store().removeFolder();
}
