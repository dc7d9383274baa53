/*
 * Keeps HTTP answers on disk as JSON entries, one file per write plus a record in a
 * FileCacheStore, and converts between HttpResponse and CacheResponse. A write first lands in
 * _pending, a worker then writes the file, and the record is stored last. Reads look in _pending
 * before the store, so an entry can be had while its file is still being written. The workers get
 * copies and touch neither _pending nor _store; the code that resumes after them checks what
 * changed meanwhile.
 */
#include "common/cache/response_cache_manager.h"
#include "common/state/holder_guard.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <stdexcept>

#include "common/cache/cache_file.h"
#include "common/network/extra_keys.h"
#include "common/network/network_context.h"

namespace {

ResponseCacheManager *g_manager = nullptr;

// The store keeps entry files valid for 30 days; expiry of answers is judged by the cache step.
constexpr int kEntryValidDays = 30;

// Runs on the caller's thread or on a worker, so it works from the path alone and touches no
// manager state.
std::optional<CacheResponse> parseEntryFile(const QString &path)
{
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return CacheResponse::fromJson(json::parse(file.readAll()));
    } catch (...) {
        return std::nullopt;
    }
}

}   // namespace

// ---- conversions between answers and entries

CacheBodyKind cacheBodyKind(ResponseType type)
{
    switch (type) {
    case ResponseType::json:
        return CacheBodyKind::json;
    case ResponseType::stream:
        return CacheBodyKind::stream;
    case ResponseType::plain:
        return CacheBodyKind::plain;
    case ResponseType::bytes:
        return CacheBodyKind::bytes;
    }
    // Reached only by a value outside the four enumerators, which is then treated as json.
    return CacheBodyKind::json;
}

std::optional<qint64> cacheContentLength(const HttpResponse &response)
{
    return CacheResponse::getContentLength(response.headers.entries(),
                                           response.extra.get<qint64>(extra_keys::contentLength));
}

QCoro::Task<CacheResponse> cacheEntryFromResponse(HttpResponse response)
{
    std::optional<DateTime> expire;
    if (const auto t = response.requestOptions.extra.get<QDateTime>(extra_keys::cacheExpireTime))
        expire = DateTime::fromQDateTime(t->toUTC()).toUtc();
    const std::optional<qint64> length = cacheContentLength(response);
    // The kind comes from the request, not from the answer's headers; cacheEntryToResponse derives
    // it the same way from its own request.
    const CacheBodyKind kind = cacheBodyKind(response.requestOptions.responseType);
    CacheHeaderList headers = response.headers.entries();
    ResponseData data = std::move(response.data);
    QCoro::Task<CacheResponse> making = CacheResponse::fromResponse(kind, std::move(data), std::move(headers), length, expire);
    co_return co_await std::move(making);
}

QCoro::Task<HttpResponse> cacheEntryToResponse(CacheResponse entry, RequestOptions options)
{
    HttpResponse response;
    const CacheBodyKind kind = cacheBodyKind(options.responseType);
    // Restored in the form the new request asks for, so options must still be whole here; they are
    // moved into the response further down.
    QCoro::Task<ResponseData> restoring = entry.restoreData(kind);
    response.data = co_await std::move(restoring);
    for (const auto &[name, values] : entry.getHeaders())
        response.headers.set(name, values);
    // The status is not taken from the entry: a restored answer reports 200.
    response.statusCode = 200;
    response.requestOptions = std::move(options);
    // What decides where the answer's records are read, as for an answer from the network.
    if (entry.contentLength)
        response.extra.set<qint64>(extra_keys::contentLength, *entry.contentLength);
    // Measured on the data the entry holds, not on the restored response.data.
    if (entry.data)
        response.extra.set<qint64>(extra_keys::bodyLength, entry.data->size());
    co_return response;
}

// ---- the manager

ResponseCacheManager::ResponseCacheManager(QObject *parent)
    : QObject(parent)
{
    refreshConfig();
}

void ResponseCacheManager::init()
{
    // A repeated call keeps the instance and only rebuilds its store from the current settings.
    if (!g_manager)
        g_manager = new ResponseCacheManager(QCoreApplication::instance());
    else
        g_manager->refreshConfig();
}

bool ResponseCacheManager::hasInstance()
{
    return g_manager != nullptr;
}

ResponseCacheManager &ResponseCacheManager::instance()
{
    if (!g_manager)
        init();
    return *g_manager;
}

void ResponseCacheManager::refreshConfig()
{
    // The constructor's call has no earlier store to hand over. Later calls replace _store, so a
    // reference to it must not be kept across a refresh.
    _store = FileCacheStore::rebuild(_store.get(),
                                     CacheFileSystem(QStringLiteral("response"), network_context::applicationSupportDir()),
                                     network_context::settings().responseCacheStaleDays);
}

bool ResponseCacheManager::hasEntry(const QString &key)
{
    // Asks the store alone: a key whose first write is still in _pending has no entry yet here,
    // though get() already returns it.
    return _store->get(key).has_value();
}

QString ResponseCacheManager::entryFilePath(const QString &key)
{
    const auto object = _store->get(key);
    return object ? _store->filePath(*object) : QString();
}

QCoro::Task<std::optional<CacheResponse>> ResponseCacheManager::get(QString key)
{
    if (const auto pending = _pending.constFind(key); pending != _pending.cend())
        co_return pending->entry;
    // parseEntryFile never throws: any failure reading an entry is no entry.
    const std::optional<CacheObject> object = _store->get(key);
    if (!object)
        co_return std::nullopt;
    const QString path = _store->filePath(*object);
    // Small files are read in place, sparing the trip to a worker. A missing file has size 0, so
    // it also comes this way and ends as no entry when opening fails.
    if (QFileInfo(path).size() <= kCacheEntryWorkerThreshold)
        co_return parseEntryFile(path);
    QFuture<std::optional<CacheResponse>> reading = QtConcurrent::run([path] { return parseEntryFile(path); });
    // Nothing of the manager is used after this wait, so it needs no guard against the manager's
    // destruction.
    co_return co_await reading;
}

QCoro::Task<void> ResponseCacheManager::put(QString key, CacheResponse entry)
{
    const ObjectGuard self(this);
    try {
        // Every entry is made and written on a worker, into a file of its own: two writes of one
        // key may then end in any order, and only the latest one begun is kept (an earlier one
        // ending after it removes its file). The record goes into the store once its file is whole.
        const quint64 ticket = ++_writes;
        // Copies the entry before it is moved to the worker below, and replaces an older pending
        // write of the key. With tickets 5 and 6 under way for one key, 5 finds 6 here when it
        // ends and removes only its own file; 6 finds itself, clears the mark and stores its
        // record.
        _pending.insert(key, PendingWrite{ticket, entry});
        CacheObject object;
        object.key = key;
        object.url = key;
        object.fileName = FileCacheStore::newFileName(QStringLiteral(".file"));
        object.validTill = QDateTime::currentDateTimeUtc().addDays(kEntryValidDays);
        const CacheFileSystem fileSystem = _store->fileSystem();
        const QString path = fileSystem.filePath(object.fileName);
        QFuture<std::optional<qint64>> writing = QtConcurrent::run([entry = std::move(entry), fileSystem,
                                                                    name = object.fileName]() -> std::optional<qint64> {
            // A failure must come back as an empty result: an exception passing through the wait
            // below would skip the cleanup and leave the entry in _pending.
            try {
                const QByteArray bytes = json::dump(entry.toJson());
                if (!fileSystem.writeFile(name, bytes))
                    return std::nullopt;
                return qint64(bytes.size());
            } catch (...) {
                return std::nullopt;
            }
        });
        // During this wait the manager may be destroyed, the cache cleared, the store rebuilt or
        // the same key written again, hence the checks that follow.
        const std::optional<qint64> written = co_await writing;
        if (!self) {
            // Without a manager no record can name the file, so it goes; path is a local and still
            // usable.
            QFile::remove(path);
            co_return;
        }
        const auto latest = _pending.find(key);
        // A missing mark means that clearCache ran or that a newer write has already ended.
        const bool superseded = latest == _pending.end() || latest->ticket != ticket;
        if (!superseded)
            _pending.erase(latest);
        // When the latest write fails, its mark is already gone and the store is left untouched,
        // so a record from an earlier write stays.
        if (superseded || !written) {
            QFile::remove(path);
            co_return;
        }
        // The size of the JSON file, not of the answer's body.
        object.length = *written;
        // Uses the store current at this moment, which may have been rebuilt since the write
        // began.
        _store->put(object);
    } catch (...) {
        // A write that fails is dropped.
    }
}

qint64 ResponseCacheManager::getCacheSize() const
{
    try {
        return _store->folderSize();
    } catch (...) {
        // A size that cannot be determined counts as 0.
        return 0;
    }
}

void ResponseCacheManager::clearCache()
{
    // Makes writes under way find themselves superseded, so they delete their files instead of
    // bringing entries back after the clearing.
    _pending.clear();
    _store->removeFolder();
}
