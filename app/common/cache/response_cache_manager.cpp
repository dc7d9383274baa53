#include "common/cache/response_cache_manager.h"
#include "common/state/holder_guard.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <stdexcept>

#include "common/network/extra_keys.h"
#include "common/network/network_context.h"

namespace {

ResponseCacheManager *g_manager = nullptr;

// The store keeps entry files valid for 30 days; expiry of answers is judged by the cache step.
constexpr int kEntryValidDays = 30;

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

bool writeCacheFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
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
    QCoro::Task<ResponseData> restoring = entry.restoreData(kind);
    response.data = co_await std::move(restoring);
    for (const auto &[name, values] : entry.getHeaders())
        response.headers.set(name, values);
    response.statusCode = 200;
    response.requestOptions = std::move(options);
    // What decides where the answer's records are read, as for an answer from the network.
    if (entry.contentLength)
        response.extra.set<qint64>(extra_keys::contentLength, *entry.contentLength);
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
    if (_store)
        _store->flush();
    _store = std::make_unique<FileCacheStore>(
        CacheFileSystem(QStringLiteral("response"), network_context::applicationSupportDir()),
        network_context::settings().responseCacheStaleDays);
}

bool ResponseCacheManager::hasEntry(const QString &key)
{
    return _store->get(key).has_value();
}

QString ResponseCacheManager::entryFilePath(const QString &key)
{
    const auto object = _store->get(key);
    return object ? _store->filePath(*object) : QString();
}

QCoro::Task<std::optional<CacheResponse>> ResponseCacheManager::get(QString key)
{
    // parseEntryFile never throws: any failure reading an entry is no entry.
    const std::optional<CacheObject> object = _store->get(key);
    if (!object)
        co_return std::nullopt;
    const QString path = _store->filePath(*object);
    if (QFileInfo(path).size() <= kCacheEntryWorkerThreshold)
        co_return parseEntryFile(path);
    QFuture<std::optional<CacheResponse>> reading = QtConcurrent::run([path] { return parseEntryFile(path); });
    co_return co_await reading;
}

QCoro::Task<void> ResponseCacheManager::put(QString key, CacheResponse entry)
{
    const ObjectGuard self(this);
    try {
        const bool inPlace = !entry.contentLength || *entry.contentLength <= kCacheEntryWorkerThreshold;
        CacheObject object;
        if (auto known = _store->get(key)) {
            object = *known;
        } else {
            object.key = key;
            object.url = key;
            object.fileName = FileCacheStore::newFileName(QStringLiteral(".file"));
        }
        object.validTill = QDateTime::currentDateTimeUtc().addDays(kEntryValidDays);
        const QString path = _store->fileSystem().createFile(object.fileName);
        bool written = false;
        if (inPlace) {
            const QByteArray bytes = json::dump(entry.toJson());
            object.length = bytes.size();
            written = writeCacheFile(path, bytes);
        } else {
            QFuture<std::pair<bool, qint64>> writing = QtConcurrent::run([entry, path] {
                const QByteArray bytes = json::dump(entry.toJson());
                return std::make_pair(writeCacheFile(path, bytes), qint64(bytes.size()));
            });
            const auto result = co_await writing;
            written = result.first;
            object.length = result.second;
        }
        if (!self || !written)
            co_return;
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
        return 0;
    }
}

void ResponseCacheManager::clearCache()
{
    _store->emptyCache();
    QDir(_store->fileSystem().folder()).removeRecursively();
}
