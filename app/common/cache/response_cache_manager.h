#pragma once
// The response cache: answers of the media-server client stored as one JSON file per entry in
// the store "response" (application-support/cache/response), keyed by the cache step's key.

#include <QHash>
#include <QObject>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "common/cache/file_cache_store.h"
#include "common/network/http_types.h"
#include "models/local/cache_response.h"

// Entries whose length is over this many bytes are read on a worker thread (all are written on one).
inline constexpr qint64 kCacheEntryWorkerThreshold = 51200;

class ResponseCacheManager : public QObject
{
    Q_OBJECT
public:
    // Builds the store with the current settings (start-up).
    static void init();
    static bool hasInstance();
    static ResponseCacheManager &instance();

    // The entry stored under `key`, or none (any failure reading it is none).
    QCoro::Task<std::optional<CacheResponse>> get(QString key);
    // Stores the entry, made and written on a worker; never fails (a failure is dropped). Of two
    // puts of one key the later one is kept, whichever write ends first.
    QCoro::Task<void> put(QString key, CacheResponse entry);

    // Whether an entry of `key` is written in the store (one still being written is not).
    bool hasEntry(const QString &key);
    QString entryFilePath(const QString &key);

    qint64 getCacheSize() const;
    void clearCache();
    // Rebuilds the store with the current stale period.
    void refreshConfig();

    FileCacheStore &store() { return *_store; }

private:
    explicit ResponseCacheManager(QObject *parent);
    std::unique_ptr<FileCacheStore> _store;
    // The latest put begun for each key whose write has not ended yet: its number and its entry,
    // which get() gives meanwhile (an answer cached is found at once, as when it was written in place).
    struct PendingWrite
    {
        quint64 ticket = 0;
        CacheResponse entry;
    };
    QHash<QString, PendingWrite> _pending;
    quint64 _writes = 0;
};

// The cache entry of a received answer, and the answer restored from an entry. Bodies over
// 51,200 bytes are converted on a worker thread.
QCoro::Task<CacheResponse> cacheEntryFromResponse(HttpResponse response);
QCoro::Task<HttpResponse> cacheEntryToResponse(CacheResponse entry, RequestOptions options);

// The length that decides where conversion happens: the content-length header, else the length
// the transformer recorded; none when neither is known. Throws on a malformed header.
std::optional<qint64> cacheContentLength(const HttpResponse &response);
CacheBodyKind cacheBodyKind(ResponseType type);
