#pragma once
// The image cache: every cover, backdrop and avatar is fetched through it. Files live in the
// store "image" (application-support/cache/image); each host downloads at most 20 images at a
// time and waiting images start in the order they were asked for; parallel requests for one
// address share one download; an expired image is shown from the cache at once and replaced when
// the fresh one arrives (revalidated with its entity tag).

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "common/cache/file_cache_store.h"
#include "common/network/http_types.h"
#include "common/network/transport.h"

// A cached file and until when it is valid.
struct FileInfo
{
    QString path;
    QDateTime validTill;
    QString originalUrl;
};

// One answer of a file service.
struct FileServiceResponse
{
    int statusCode = 0;
    HttpHeaders headers;
    QByteArray body;
    QDateTime receivedAt;
};

class FileService
{
public:
    virtual ~FileService() = default;
    virtual QCoro::Task<FileServiceResponse> get(QString url, HttpHeaders headers) = 0;
    virtual int concurrentFetches() const = 0;
};

// Downloads over the native transport with the TLS settings of the API clients (only the
// system's roots are trusted) and the system proxy of each address.
class Http2FileService : public FileService
{
public:
    Http2FileService();
    ~Http2FileService() override;
    QCoro::Task<FileServiceResponse> get(QString url, HttpHeaders headers) override;
    int concurrentFetches() const override { return 10; }
    int clientBuilds() const { return _builds; }
    // The system proxy lookups made so far (one serves every request of its server asked before
    // it began).
    int proxyLookups() const { return _lookups; }

private:
    struct ProxyLookup;
    // The lookup of a server (scheme, host and port) that has not begun on its worker yet.
    QHash<QString, std::shared_ptr<ProxyLookup>> _waitingLookups;
    int _lookups = 0;
    std::optional<QString> _proxySignature;
    std::shared_ptr<Transport> _transport;
    int _builds = 0;
};

// The file extension for a content type: "." + its subtype when that is 1 to 8 of [a-z0-9]
// (a "+suffix" dropped), else empty. Nothing from the network reaches a file name otherwise.
QString fileExtensionForContentType(const QString &contentType);

// How long an answer stays valid: max-age seconds when positive, none with no-cache, 7 days
// without cache-control.
qint64 validSecondsOf(const HttpHeaders &headers);

// The events of one download, shared by everybody who asked for the same key. Late listeners
// read isFinished()/fileInfo()/errorString().
class FileDownload : public QObject
{
    Q_OBJECT
public:
    bool isFinished() const { return _finished; }
    std::optional<FileInfo> fileInfo() const { return _info; }
    QString errorString() const { return _error; }

signals:
    void progress(qint64 received, qint64 total);   // total -1 when unknown
    void fileReady(const FileInfo &info);
    void failed(const QString &error);
    void finished();

private:
    friend class ZelvoWebHelper;
    QString _key;
    bool _started = false;
    bool _finished = false;
    // Listeners registered with ZelvoWebHelper::listenUntilGone that are still there.
    int _listeners = 0;
    std::optional<FileInfo> _info;
    QString _error;
};

class ZelvoWebHelper : public QObject
{
    Q_OBJECT
public:
    ZelvoWebHelper(FileCacheStore *store, std::shared_ptr<FileService> service, QObject *parent = nullptr);

    // The store that downloads end into from now on: one rebuilt with other limits takes over
    // (the downloads under way and waiting end into it).
    void setStore(FileCacheStore *store) { _store = store; }

    // The running download of `key`, or a new one (queued when its host is at its limit).
    std::shared_ptr<FileDownload> downloadFile(const QString &url, const QString &key);
    // `listener` waits for `download` until it is destroyed. A download still waiting for its turn
    // when the last of its listeners goes is dropped: nobody asks the server for a picture whose
    // tile has scrolled away before its turn came, and the pictures asked for after it start sooner.
    // A download that has started runs to its end (its file is kept for the next time).
    void listenUntilGone(const std::shared_ptr<FileDownload> &download, QObject *listener);

    int runningFor(const QString &host) const;
    int queuedFor(const QString &host) const;
    int limitFor(const QString &host) const;
    static QString extractDomain(const QString &url);

private:
    struct QueueItem
    {
        QString url;
        QString key;
        // Gone, or not the key's download any more, once it has been dropped.
        std::weak_ptr<FileDownload> download;
    };
    struct DomainPool
    {
        int limit = 20;
        int running = 0;
        QQueue<QueueItem> queue;
    };
    DomainPool &_getPool(const QString &url);
    void _downloadOrAddToQueue(const QString &url, const QString &key);
    void _drop(const std::shared_ptr<FileDownload> &download);
    QCoro::Task<void> _run(QString url, QString key);
    QCoro::Task<FileInfo> _updateFile(QString url, QString key, QPointer<FileDownload> download);
    void _checkQueue(const QString &host);

    QPointer<FileCacheStore> _store;
    std::shared_ptr<FileService> _service;
    QHash<QString, std::shared_ptr<FileDownload>> _downloads;
    QHash<QString, DomainPool> _pools;
};

// One image request: the cached file first (when there is one), then the fresh file when the
// cached one had expired or was missing.
class FileStream : public QObject
{
    Q_OBJECT
signals:
    void fileReady(const FileInfo &info);
    void progress(qint64 received, qint64 total);
    void failed(const QString &error);
    void finished();
};

class ZelvoCacheManager : public QObject
{
    Q_OBJECT
public:
    ZelvoCacheManager(std::unique_ptr<FileCacheStore> store, std::shared_ptr<FileService> service,
                      QObject *parent = nullptr);
    // A manager over `store` (rebuilt from `predecessor`'s) that takes over `predecessor`'s
    // downloads, the ones under way and the ones waiting for their turn, and the requests asked of
    // it: a picture asked before the lifetime changed comes, and its file is named by the index.
    ZelvoCacheManager(std::unique_ptr<FileCacheStore> store, ZelvoCacheManager &predecessor,
                      QObject *parent = nullptr);

    // The stream of one address (the address is the key). The caller owns the stream object;
    // deleting it before it has finished tells the cache that nobody waits for it any more.
    FileStream *getFileStream(const QString &url);
    std::optional<FileInfo> getFileFromCache(const QString &key);
    void emptyCache();

    FileCacheStore &store() { return *_store; }
    ZelvoWebHelper &webHelper() { return *_webHelper; }
    std::shared_ptr<FileService> fileService() const { return _service; }

private:
    std::unique_ptr<FileCacheStore> _store;
    std::shared_ptr<FileService> _service;
    // Handed on to the manager that replaces this one.
    QPointer<ZelvoWebHelper> _webHelper;
};

class ImageCacheManager : public QObject
{
    Q_OBJECT
public:
    static void init();
    static bool hasInstance();
    static ImageCacheManager &instance();

    ZelvoCacheManager &cacheManager() { return *_manager; }
    qint64 getCacheSize() const;
    void clearCache();
    // Loads these addresses into the cache without showing them (pictures about to be needed); an
    // address already cached and fresh costs nothing, failures are dropped.
    void preload(const QStringList &urls);
    // Rebuilds the manager with the current stale period. The file service (and with it the TLS
    // settings and the per-host limit) is kept.
    void refreshConfig();

private:
    explicit ImageCacheManager(QObject *parent);
    std::shared_ptr<FileService> _service;
    ZelvoCacheManager *_manager = nullptr;
};
