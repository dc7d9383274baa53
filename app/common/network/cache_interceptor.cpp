/*
 * Answers GET requests from stored entries before they go out, and stores fresh 200 answers on
 * their way back. Both directions read the cache mode from the request's extra values, so a
 * request without one passes through untouched. onRequest and onResponse meet only in getKey, so
 * both have to derive the key from the same address. Exceptions thrown while an entry is read or
 * made are swallowed: the cache can lose an entry, but it does not fail a request that could use
 * the network.
 */
#include "common/network/cache_interceptor.h"

#include <QDateTime>
#include <QUuid>

#include "common/cache/response_cache_manager.h"
#include "common/network/extra_keys.h"
#include "common/network/network_context.h"

namespace {
// RFC 4122 name space for URLs.
const QUuid kUrlNamespace(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));

bool isGet(const RequestOptions &o)
{
    return o.method.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0;
}
}   // namespace

// Only the address enters the key, not the method, headers or body, so requests that differ in
// those alone share one entry. The UUID is a hash, so the key stays the same from run to run.
QString CacheInterceptor::getKey(const RequestOptions &options)
{
    return QUuid::createUuidV5(kUrlNamespace, options.uriText().toUtf8()).toString(QUuid::WithoutBraces);
}

QCoro::Task<RequestStep> CacheInterceptor::onRequest(RequestOptions options)
{
    const std::optional<CacheMode> mode = options.extra.get<CacheMode>(extra_keys::cacheMode);
    // Both network-only modes skip the lookup; they part in onResponse, which stores the answer
    // for networkOnlyAndUpdate alone.
    if (!isGet(options) || !mode || *mode == CacheMode::networkOnlyAndUpdate || *mode == CacheMode::networkOnly)
        co_return RequestStep::next(std::move(options));

    if (network_context::settings().enableResponseCache && ResponseCacheManager::hasInstance()) {
        try {
            QString key = getKey(options);
            auto reading = ResponseCacheManager::instance().get(std::move(key));
            const std::optional<CacheResponse> entry = co_await std::move(reading);
            if (entry) {
                // An entry without an expiry time stays usable; one with a time must still lie
                // ahead of now, unless the mode ignores expiry.
                const bool usable = *mode == CacheMode::cacheOnlyAndIgnoreExpireTime || !entry->expireTime
                    || entry->expireTime->isAfter(DateTime::nowUtc());
                if (usable) {
                    // Copies are given away here, so `options` is still whole for the steps below
                    // if restoring throws.
                    CacheResponse stored = *entry;
                    RequestOptions forResponse = options;
                    auto restoring = cacheEntryToResponse(std::move(stored), std::move(forResponse));
                    HttpResponse response = co_await std::move(restoring);
                    co_return RequestStep::resolve(std::move(response));
                }
            }
        } catch (...) {
            // A damaged entry is a miss.
        }
    }
    // Reached after a miss, a stale entry, a failed read or with the cache switched off.
    // cacheFirst then goes to the network; the modes left are cache-only and fail with
    // NotFoundResponseCache as the cause.
    if (*mode == CacheMode::cacheFirst)
        co_return RequestStep::next(std::move(options));
    HttpError miss(HttpErrorType::unknown, options, std::nullopt, NotFoundResponseCache{},
                   QStringLiteral("No usable response cache entry"));
    co_return RequestStep::reject(std::move(miss), false);
}

QCoro::Task<ResponseStep> CacheInterceptor::onResponse(HttpResponse response)
{
    // A reference into `response`, so it must not be used once the last line has moved the
    // response on.
    const RequestOptions &options = response.requestOptions;
    const std::optional<CacheMode> mode = options.extra.get<CacheMode>(extra_keys::cacheMode);
    if (isGet(options) && response.statusCode == 200 && mode
        && (*mode == CacheMode::networkOnlyAndUpdate || *mode == CacheMode::cacheFirst)
        && network_context::settings().enableResponseCache && ResponseCacheManager::hasInstance()) {
        try {
            auto making = cacheEntryFromResponse(response);
            CacheResponse entry = co_await std::move(making);
            // Not awaited: the answer does not wait for the disk.
            ResponseCacheManager::instance().put(getKey(options), std::move(entry));
        } catch (...) {
        }
    }
    co_return ResponseStep::next(std::move(response));
}
