// Stores 1,000 response-cache entries, each a page of 60 items as the server sends it, reads them
// back, and times one cache-first page read through the media-server client (parse included).
// Prints the figures; asserts nothing.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <QCoro/QCoroTask>

#include "common/cache/response_cache_manager.h"
#include "common/network/cache_interceptor.h"
#include "common/network/extra_keys.h"
#include "common/network/header_interceptor.h"
#include "common/network/http_util.h"
#include "common/network/network_context.h"

namespace {

// The index makes the items of a page differ: makeItem(7) gets Id "100007", ProductionYear 2022
// (2020 + 7 % 5) and Key "key-7". The other fields are fixed, so a page has the same content on
// each run.
Json makeItem(int i)
{
    Json item = Json::object();
    item["Name"] = "Episode " + std::to_string(i) + " of a long running series with a long title";
    item["ServerId"] = "4bd5a7b3f7c94a1f9d1c4f0e6b1c2d3e";
    item["Id"] = std::to_string(100000 + i);
    // Sixty of these add 36,000 bytes to the page body.
    item["Overview"] = std::string(600, 'o');
    item["CommunityRating"] = 7.8;
    // The sum needs 64 bits, as 27,000,000,000 is beyond the range of a 32-bit int.
    item["RunTimeTicks"] = 27000000000LL + i;
    item["ProductionYear"] = 2020 + i % 5;
    item["IndexNumber"] = i;
    item["ParentIndexNumber"] = 1;
    item["IsFolder"] = false;
    item["Type"] = "Episode";
    item["SeriesName"] = "A Series";
    item["Genres"] = Json::array({"Drama", "Mystery", "Thriller"});
    item["ProviderIds"] = Json::object({{"Tmdb", "12345"}, {"Imdb", "tt1234567"}, {"Tvdb", "98765"}});
    item["UserData"] = Json::object({{"PlaybackPositionTicks", 0}, {"PlayCount", 0}, {"IsFavorite", false}, {"Played", false}, {"Key", "key-" + std::to_string(i)}});
    item["ImageTags"] = Json::object({{"Primary", "a1b2c3d4e5f60718293a4b5c6d7e8f90"},
                                      {"Thumb", "0f9e8d7c6b5a49382716f5e4d3c2b1a0"}});
    item["BackdropImageTags"] = Json::array({"ffeeddccbbaa99887766554433221100"});
    return item;
}

// Items get the indexes 0 to 59, thus Ids 100000 to 100059. TotalRecordCount is 600, so the page
// reads as the first tenth of a longer list.
Json makePage()
{
    Json items = Json::array();
    for (int i = 0; i < 60; ++i)
        items.push_back(makeItem(i));
    return Json::object({{"Items", items}, {"TotalRecordCount", 600}, {"StartIndex", 0}});
}

}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // QTemporaryDir deletes the directory and its contents when main returns, so nothing stored
    // there carries over to the next run.
    QTemporaryDir dir;
    network_context::setApplicationSupportDir(dir.path());
    network_context::setIdentity({"BenchPC", "bench-device", "1.0.0", "bench"});
    HttpUtil::setProxyLookup([](const QUrl &) { return QList<QNetworkProxy>{}; });
    ResponseCacheManager::init();
    ResponseCacheManager &cache = ResponseCacheManager::instance();
    QTextStream out(stdout);

    const Json page = makePage();
    // The dump gives only the size, for the content-length header and the printed figure; the
    // response itself carries the parsed tree.
    const QByteArray body = json::dump(page);
    HttpResponse response;
    response.statusCode = 200;
    response.headers.set("content-type", "application/json; charset=utf-8");
    response.headers.set("content-length", QString::number(body.size()));
    response.data = page;
    out << "page body: " << body.size() << " bytes, 60 items\n";

    constexpr int count = 1000;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        // Converting the response is part of the store time. Each waitFor returns once its task
        // has finished, so the entries go in one after another, never overlapping.
        CacheResponse entry = QCoro::waitFor(cacheEntryFromResponse(response));
        QCoro::waitFor(cache.put(QStringLiteral("key-%1").arg(i), std::move(entry)));
    }
    // Flushed before the clock is read, so that the store figure includes this work.
    cache.store().flush();
    const double storeSeconds = timer.nsecsElapsed() / 1e9;
    out << "store: " << count << " entries in " << storeSeconds << " s = " << count / storeSeconds << " entries/s\n";

    timer.restart();
    int restored = 0;
    for (int i = 0; i < count; ++i) {
        // A missing entry only lowers "restored"; the rate below still divides all 1,000 lookups
        // by the time.
        std::optional<CacheResponse> entry = QCoro::waitFor(cache.get(QStringLiteral("key-%1").arg(i)));
        if (!entry)
            continue;
        HttpResponse r = QCoro::waitFor(cacheEntryToResponse(*entry, RequestOptions{}));
        // A page counts as restored only if it has parsed JSON with all 60 items; the first test
        // keeps at() from being reached without any.
        if (r.json() && r.json()->at("Items").size() == 60)
            ++restored;
    }
    const double readSeconds = timer.nsecsElapsed() / 1e9;
    out << "read back: " << restored << " of " << count << " pages in " << readSeconds << " s = "
        << count / readSeconds << " entries/s\n";

    // One cache-first read of a page through the media-server client: the entry is stored under
    // the key of the request as the identification step completes it.
    RequestOptions request;
    request.path = QStringLiteral("http://127.0.0.1:9/emby/Users/u/Items");
    request.queryParameters = {{"StartIndex", QStringLiteral("0")}, {"Limit", QStringLiteral("60")}};
    request.extra.set<CacheMode>(extra_keys::cacheMode, CacheMode::cacheFirst);
    // Only this copy gets the identification parameters, to compute the key; the reads below pass
    // the plain request.
    RequestOptions identified = request;
    for (const QueryParameter &p : HeaderInterceptor::getQueryParameters())
        setQueryParameter(identified.queryParameters, p.key, p.value);
    QCoro::waitFor(cache.put(CacheInterceptor::getKey(identified), QCoro::waitFor(cacheEntryFromResponse(response))));

    constexpr int reads = 50;
    timer.restart();
    // Starts at the largest value, so the first read always replaces it.
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < reads; ++i) {
        QElapsedTimer one;
        one.start();
        HttpResponse r = QCoro::waitFor(HttpUtil::instance().get(request.path, ClientType::emby, request));
        best = std::min(best, one.nsecsElapsed());
        // Such a read is reported but still counts in both figures.
        if (!r.json())
            out << "cache-first read did not come from the cache\n";
    }
    // The mean comes from the outer timer, loop and check included, while the best covers a single
    // get: 100,000,000 ns over 50 reads prints as 2 ms.
    out << "cache-first page read (parse included): mean " << timer.nsecsElapsed() / 1e6 / reads << " ms, best "
        << best / 1e6 << " ms\n";
    return 0;
}
