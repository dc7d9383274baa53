/*
 * Turns calls of the app into HTTP requests to a media server and its answers into records, and
 * keeps the list of saved servers in the database. A call to a saved server builds its parameters
 * with Query, and send() looks the server up again in the list, refuses to go on without a login,
 * and hands the request to HttpUtil. The answer then goes through readRecords(), which moves the
 * parsing of large ones to a worker thread. Public info, login, icon pack, image and danmaku calls
 * take a bare address and skip send(). reLogin() ties the halves together: it logs in, saves the
 * new record and reloads the server directory, from which later calls read their token.
 */
#include "common/network/repository.h"

#include <QMetaObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include "common/db/app_database.h"
#include "common/network/extra_keys.h"
#include "common/network/http_util.h"
#include "common/network/recovery_interceptors.h"
#include "common/network/request_cancel.h"
#include "common/network/server_dialect.h"
#include "common/network/server_directory.h"
#include "common/network/transformer.h"
#include "failuretexts/texts.h"
#include "httprules/addressvalues.h"
#include "utils/json_bounds.h"

// The image kinds that Query::imageKeys() asks for, along with a limit of one image for each kind.
const QString Repository::imageTypes = QStringLiteral("Primary,Backdrop,Thumb,Logo");
// Fields for lists and tiles. Leaving out heavy ones such as People and MediaSources keeps long
// lists small.
const QString Repository::listFields = QStringLiteral(
    "ProductionYear,EndDate,Status,PrimaryImageAspectRatio,CommunityRating,RecursiveItemCount,ProviderIds");
// Fields for calls that need whole records, media sources included. Chapters is not among them, so
// getFullEpisodes() appends it.
const QString Repository::fullFields = QStringLiteral(
    "ProductionYear,EndDate,Status,PrimaryImageAspectRatio,CommunityRating,PremiereDate,Genres,Overview,ParentId,"
    "People,Studios,ExternalUrls,OfficialRating,TagItems,ProviderIds,MediaSources,AlternateMediaSources");

// Tasks are named before they are awaited: g++ 12 destroys temporaries that live inside a co_await
// expression twice.

namespace query_text {
// Query text for a flag. Query::add(bool) depends on it, so flags go out as the words true and
// false and not as 1 and 0.
QString boolean(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Keeps the order of the list, so the first value is the main sort key and later ones break ties.
// An empty list gives an empty text, and the key is still sent.
QString sortBy(const QList<SortBy> &values)
{
    QStringList texts;
    for (SortBy v : values)
        texts << serverValue(v);
    return texts.join(QLatin1Char(','));
}

// Comma-joined type names for IncludeItemTypes; as with sortBy(), an empty list gives an empty
// text and does not drop the key.
QString itemTypes(const QList<ItemType> &values)
{
    QStringList texts;
    for (ItemType v : values)
        texts << ItemTypes::itemType(v);
    return texts.join(QLatin1Char(','));
}
}   // namespace query_text

namespace {

// Builds a query in order; a value of none is sent as the bare key.
class Query
{
public:
    // The overload that the others end in. It appends without looking for an earlier entry, so
    // adding a key twice sends it twice.
    Query &add(const QString &key, const std::optional<QString> &value)
    {
        _params.append({key, value});
        return *this;
    }
    Query &add(const QString &key, qint64 value) { return add(key, QString::number(value)); }
    Query &add(const QString &key, int value) { return add(key, QString::number(value)); }
    // A flag must go through this overload to become a word.
    Query &add(const QString &key, bool value) { return add(key, query_text::boolean(value)); }
    // Needed for string literals: without it a const char* would convert to bool, which C++
    // prefers to building a QString, and "Ascending" would be sent as true.
    Query &add(const QString &key, const char *value) { return add(key, QString::fromUtf8(value)); }
    // The explicit optional selects the first overload; passing the plain text on would call this
    // one again without end.
    Query &add(const QString &key, const QString &value) { return add(key, std::optional<QString>(value)); }
    // Sends the key with no value, which is different from leaving it out as addIf() does.
    Query &bare(const QString &key) { return add(key, std::optional<QString>()); }
    // Leaves the key out when there is no value, whereas add() with an empty optional sends the
    // bare key. The type of the value picks the overload, so an optional<int> of 20 is sent as 20
    // and an optional<bool> as true or false.
    template <class T>
    Query &addIf(const QString &key, const std::optional<T> &value)
    {
        if (value)
            add(key, *value);
        return *this;
    }
    // Adds two keys at the current place in the query. Calls that want the limit without the list
    // of kinds add ImageTypeLimit themselves.
    Query &imageKeys()
    {
        add(QStringLiteral("EnableImageTypes"), Repository::imageTypes);
        return add(QStringLiteral("ImageTypeLimit"), 1);
    }
    QueryParameters params() const { return _params; }

private:
    // In order of adding, which is the order handed to HttpUtil.
    QueryParameters _params;
};

// What sets a request apart from a plain GET that expects JSON. Callers fill it with designated
// initialisers, which must follow the order of declaration here, so moving a field can break their
// compilation.
struct Call
{
    QString method = QStringLiteral("GET");
    // None leaves the cache mode out of the request's extras altogether, as the two searches do.
    std::optional<CacheMode> mode;
    RequestBody body;
    // Set by getRecommend(), whose answer should last until the day ends.
    std::optional<QDateTime> cacheExpireTime;
    // Opt-in for the token refresh step; getUserInfo() turns it on.
    bool enableRefreshToken = false;
    // None leaves the extra out; getUserInfo() passes -1 when failover is asked for.
    std::optional<int> failoverIndex;
    // Calls that don't read their answer choose plain, so an empty or non-JSON body is not
    // expected to parse.
    ResponseType responseType = ResponseType::json;
};

// The common way out for requests to a saved server. Parameters are taken by value because the
// coroutine outlives the caller's expression; a reference could dangle once it suspends. A failed
// check reaches the caller as an exception from the awaited task.
QCoro::Task<HttpResponse> send(EmbyServer server, QString path, Query query, Call call = {})
{
    // The caller's record may be older than the list, for example after a new login, so the token
    // and address come from the listed one. Throws ServerLookupError when the record has no id.
    const EmbyServer current = Repository::listServer(server);
    // Without its stored login the request would go with an empty user id (the paths and queries
    // are built from the caller's record) and no token: nothing is sent, and the caller learns
    // that the server needs a new sign-in.
    if (current.tokenUnreadable() || server.getUserId().isEmpty() || current.authenticate().accessToken.isEmpty())
        throw SignInNeededError();
    // The extras carry per-request settings to the interceptors. Optional ones are set just when
    // given, so a step can tell "not asked for" from a chosen value.
    RequestOptions options;
    options.responseType = call.responseType;
    // The listed record and not the caller's, so that what is read from it along the way matches
    // the address built below.
    options.extra.set(extra_keys::embyServer, current);
    if (call.mode)
        options.extra.set(extra_keys::cacheMode, *call.mode);
    if (call.cacheExpireTime)
        options.extra.set(extra_keys::cacheExpireTime, *call.cacheExpireTime);
    if (call.enableRefreshToken)
        options.extra.set(extra_keys::enableRefreshTokenInterceptor, true);
    if (call.failoverIndex)
        options.extra.set(extra_keys::failoverIndex, *call.failoverIndex);
    // Takes the path in its plain /emby form; the base address and the server's own form of the
    // path are settled in _generateUrl().
    const QString url = Repository::_generateUrl(current, path);
    // The body and options are moved out here, so neither may be read after this line.
    auto request = HttpUtil::instance().request(url, call.method, std::move(call.body), std::move(options),
                                                ClientType::emby, query.params());
    co_return co_await std::move(request);
}

// Returns a reference into the response, so the response must outlive its use. Without JSON it
// throws a JsonError that starts with the status: a login page sent with 200 gives "200: " and the
// text, and an answer with no status gives "0: ".
const Json &jsonBody(const HttpResponse &response)
{
    if (const Json *json = response.json())
        return *json;
    // A login portal or a proxy's page where the server's JSON was expected.
    throw JsonError((QString::number(response.statusCode.value_or(0)) + QStringLiteral(": ") + failuretexts::answerNotJson())
                        .toStdString());
}

// A JSON body that arrived as text (some servers send JSON as text/plain), read within the bounds
// of every answer.
Json decodedBody(const HttpResponse &response)
{
    // A body that was already parsed is used as it is; the text is parsed just when there is none.
    if (const Json *json = response.json())
        return *json;
    // parseAnswer() reads bytes, so the decoded text goes back to UTF-8 first. Text that is no
    // JSON fails there, not here.
    const QString text = response.text();
    return json::parseAnswer(text.toUtf8());
}

// Reads an item list and, when a parent is given, fills it in on items that came without one, so
// that they can still be traced to the library they were asked from.
ItemList readItemList(const HttpResponse &response, const std::optional<QString> &parentId = std::nullopt)
{
    ItemList list = ItemList::fromJson(jsonBody(response));
    if (parentId) {
        for (Item &item : list.items) {
            // The server's own parent wins; just the gaps are filled.
            if (!item.parentId)
                item = item.copyWith(parentId);
        }
    }
    return list;
}

// The records of an answer, built off the UI thread when the answer is large: a long list of
// items, or one record holding all that an answer's bounds allow, takes a while to read.
template <class T, class Read>
QCoro::Task<T> readRecords(HttpResponse response, Read read)
{
    // Takes the larger of the two recorded lengths, with a missing one as 0, so either alone can
    // send the work to a worker. With no declared length and a body of 5000000 bytes, the result
    // is 5000000. If both are missing the answer counts as small.
    const qint64 length = std::max(response.extra.get<qint64>(extra_keys::contentLength).value_or(0),
                                   response.extra.get<qint64>(extra_keys::bodyLength).value_or(0));
    // Small answers are read right here, since a thread switch would cost more than it saves. A
    // length equal to the threshold already goes to the worker.
    if (length < kBackgroundDecodeThreshold)
        co_return read(response);
    // Carries either a value or an exception out of the worker. QtConcurrent passes on just
    // QException types unchanged; holding the exception here lets the caller catch the original
    // type, such as JsonError. The optional spares T a made-up value on failure.
    struct Outcome
    {
        std::optional<T> value;
        std::exception_ptr error;
    };
    // The response moves into the task, which then owns the data it reads, and the local one is
    // spent. The reader runs on a pool thread, so it must not touch UI objects or shared state
    // without care.
    QFuture<Outcome> reading = QtConcurrent::run([r = std::move(response), read] {
        try {
            return Outcome{read(r), nullptr};
        } catch (...) {
            return Outcome{std::nullopt, std::current_exception()};
        }
    });
    // Suspends this coroutine and leaves the calling thread free while the worker reads.
    Outcome outcome = co_await reading;
    // Must come before the value is taken: on failure the optional is empty.
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}

// Not a coroutine itself: it passes on the task of readRecords(). The parent id is captured by
// value because the reader may run after this function has returned.
QCoro::Task<ItemList> readItemListAsync(HttpResponse response, std::optional<QString> parentId = std::nullopt)
{
    return readRecords<ItemList>(std::move(response),
                                 [parentId](const HttpResponse &r) { return readItemList(r, parentId); });
}

// One record of the body (Item::fromJson, PlaybackInfo::fromJson, ...), by the same rule.
template <class T>
QCoro::Task<T> readRecordAsync(HttpResponse response)
{
    // jsonBody() runs inside the reader, so a body that is no JSON throws in the same way on
    // either thread.
    return readRecords<T>(std::move(response), [](const HttpResponse &r) { return T::fromJson(jsonBody(r)); });
}

// False when the server gave no answer, as with a refused connection, and when the answer has no
// status. Callers use it to tell "this path does not exist here" from real failures.
bool isNotFound(const HttpError &error)
{
    return error.response() && error.response()->statusCode == 404;
}

// Joins without escaping, so a value that holds the separator would read as two. The separator can
// be changed for that reason, as getItemList() does for ratings.
QString joinList(const QStringList &list, QChar separator = QLatin1Char(','))
{
    return list.join(separator);
}

}   // namespace

// Exchanges a caller's record for the one now in the server directory. A record that was never
// saved has no id and cannot be looked up, so it throws.
EmbyServer Repository::listServer(const EmbyServer &server)
{
    if (!server.id())
        throw ServerLookupError("The server has no id: it is not in the server list");
    return ServerDirectory::serverById(*server.id());
}

// The set kept by the failover step. getServerUrl() takes it into account when it gives a server's
// address, which is why both address builders here pass it.
const QSet<qint64> &Repository::finishFailoverServers()
{
    return HttpUtil::instance().failoverInterceptor().registry().finishFailoverServers();
}

// The address without a path, chosen by the same rule as in _generateUrl(), so links built from it
// point to the same host as the requests.
QString Repository::serverBase(const EmbyServer &server)
{
    return listServer(server).getServerUrl(finishFailoverServers());
}

// The single place where this class adapts a path to the kind of server; the calls below write
// paths in the /emby form and leave the change to this step.
QString Repository::serverPath(const EmbyServer &server, const QString &path)
{
    return server_dialect::path(server, path);
}

// Looks the server up itself, so callers may pass an old record. The listed record is used for
// both the base and the path, which keeps the two in step.
QString Repository::_generateUrl(const EmbyServer &server, const QString &path)
{
    const EmbyServer current = listServer(server);
    return current.getServerUrl(finishFailoverServers()) + serverPath(current, path);
}

// Moves one day ahead, then drops the time of day. Monday 15:30 local becomes Tuesday 15:30 and
// gives Tuesday 00:00. The input is turned to local time first, since the day must end by the
// user's clock and not by UTC.
QDateTime Repository::nextMidnight(const QDateTime &now)
{
    const QDateTime later = now.toLocalTime().addSecs(86400);
    return QDateTime(later.date(), QTime(0, 0), Qt::LocalTime);
}

// --- library and item calls ---------------------------------------------------------------------

QCoro::Task<ItemList> Repository::getItemList(EmbyServer server, CacheMode mode, int limit, int startIndex,
                                              ItemListQuery q)
{
    // The fixed keys come first, then each filter the caller has set. An unset filter leaves its
    // key out, while a filter set to an empty list still sends the key with an empty text.
    Query query;
    query.add(QStringLiteral("Recursive"), q.recursive)
        .add(QStringLiteral("Fields"), listFields)
        .imageKeys()
        .add(QStringLiteral("Limit"), limit)
        .add(QStringLiteral("StartIndex"), startIndex);
    if (q.sortBy)
        query.add(QStringLiteral("SortBy"), query_text::sortBy(*q.sortBy));
    if (q.sortOrder)
        query.add(QStringLiteral("SortOrder"), serverValue(*q.sortOrder));
    // Limits the query to one library; the same id is used again below to fill in items that lack
    // a parent.
    query.addIf(QStringLiteral("ParentId"), q.parentId);
    if (q.includeItemTypes)
        query.add(QStringLiteral("IncludeItemTypes"), query_text::itemTypes(*q.includeItemTypes));
    if (q.filters)
        query.add(QStringLiteral("Filters"), joinList(*q.filters));
    if (q.genreIds)
        query.add(QStringLiteral("GenreIds"), joinList(*q.genreIds));
    if (q.tagIds)
        query.add(QStringLiteral("TagIds"), joinList(*q.tagIds));
    if (q.years)
        query.add(QStringLiteral("Years"), joinList(*q.years));
    query.addIf(QStringLiteral("PersonIds"), q.personIds);
    if (q.studioIds)
        query.add(QStringLiteral("StudioIds"), joinList(*q.studioIds));
    // Ratings are joined with a bar where the other lists use a comma.
    if (q.officialRatingIds)
        query.add(QStringLiteral("OfficialRatings"), joinList(*q.officialRatingIds, QLatin1Char('|')));
    if (q.listItemIds)
        query.add(QStringLiteral("ListItemIds"), joinList(*q.listItemIds));
    // The user id comes from the caller's record; send() refuses the request when it is empty, so
    // a path with a hole in it is never sent.
    const QString path = httprules::addressWith(QStringLiteral("/emby/Users/%1/Items"), server.getUserId());
    auto request = send(server, path, query, Call{.mode = mode});
    HttpResponse response = co_await std::move(request);
    auto reading = readItemListAsync(std::move(response), q.parentId);
    co_return co_await std::move(reading);
}

// Reads one item and not a list, so the answer goes through Item::fromJson. The item id is put
// into the path by addressWith() and not by plain joining.
QCoro::Task<Item> Repository::getItemInfo(EmbyServer server, CacheMode mode, QString itemId)
{
    Query query;
    query.imageKeys().add(QStringLiteral("Fields"), "ProviderIds,ExternalUrls");
    auto request = send(
        server, httprules::addressWith(QStringLiteral("/emby/Users/%1/Items/%2"), server.getUserId(), itemId), query, Call{.mode = mode});
    HttpResponse response = co_await std::move(request);
    auto reading = readRecordAsync<Item>(std::move(response));
    co_return co_await std::move(reading);
}

// A single page of at most 20 items; there is no start index to ask for more.
QCoro::Task<ItemList> Repository::getSimilar(EmbyServer server, CacheMode mode, QString itemId)
{
    Query query;
    query.add(QStringLiteral("UserId"), server.getUserId())
        .add(QStringLiteral("Fields"),
             "ProductionYear,EndDate,Status,CommunityRating,PrimaryImageAspectRatio,RecursiveItemCount,ProviderIds")
        .add(QStringLiteral("Limit"), 20)
        .imageKeys();
    auto request = send(server, httprules::addressWith(QStringLiteral("/emby/Items/%1/Similar"), itemId), query, Call{.mode = mode});
    HttpResponse response = co_await std::move(request);
    auto reading = readItemListAsync(std::move(response));
    co_return co_await std::move(reading);
}

// Sends neither a limit nor a start index, so paging is left to the server's default.
QCoro::Task<ItemList> Repository::getSeasons(EmbyServer server, CacheMode mode, QString seriesId)
{
    Query query;
    query.add(QStringLiteral("UserId"), server.getUserId())
        .add(QStringLiteral("Fields"), "PrimaryImageAspectRatio,RecursiveItemCount,ProviderIds,ExternalUrls")
        .imageKeys();
    auto request = send(server, httprules::addressWith(QStringLiteral("/emby/Shows/%1/Seasons"), seriesId), query, Call{.mode = mode});
    HttpResponse response = co_await std::move(request);
    auto reading = readItemListAsync(std::move(response));
    co_return co_await std::move(reading);
}

// Season, limit and start index are left out when none: with just a series id the request covers
// the episodes of the whole series.
QCoro::Task<ItemList> Repository::getEpisodes(EmbyServer server, CacheMode mode, QString seriesId,
                                              std::optional<QString> seasonId, std::optional<int> limit,
                                              std::optional<int> startIndex)
{
    Query query;
    query.add(QStringLiteral("UserId"), server.getUserId())
        .add(QStringLiteral("Fields"), "Overview,Chapters,Width,Height,ProviderIds,ParentId,People,CommunityRating")
        .imageKeys()
        .addIf(QStringLiteral("SeasonId"), seasonId)
        .addIf(QStringLiteral("Limit"), limit)
        .addIf(QStringLiteral("StartIndex"), startIndex);
    auto request = send(server, httprules::addressWith(QStringLiteral("/emby/Shows/%1/Episodes"), seriesId), query, Call{.mode = mode});
    HttpResponse response = co_await std::move(request);
    auto reading = readItemListAsync(std::move(response));
    co_return co_await std::move(reading);
}

// Picks the season by its number where getEpisodes() takes a season id. The cache mode is fixed to
// networkOnlyAndUpdate and cannot be chosen by the caller.
QCoro::Task<ItemList> Repository::getFullEpisodes(EmbyServer server, qint64 seasonNumber, QString seriesId)
{
    Query query;
    query.add(QStringLiteral("UserId"), server.getUserId())
        .add(QStringLiteral("Fields"), fullFields + QStringLiteral(",Chapters"))
        .imageKeys()
        .add(QStringLiteral("Season"), seasonNumber);
    auto request = send(server, httprules::addressWith(QStringLiteral("/emby/Shows/%1/Episodes"), seriesId),
                        query, Call{.mode = CacheMode::networkOnlyAndUpdate});
    HttpResponse response = co_await std::move(request);
    auto reading = readItemListAsync(std::move(response));
    co_return co_await std::move(reading);
}

// The id belongs to the main video, and the answer is a list read like the others.
QCoro::Task<ItemList> Repository::getAdditionalParts(EmbyServer server, CacheMode mode, QString itemId)
{
    Query query;
    query.add(QStringLiteral("UserId"), server.getUserId());
    auto request = send(server, httprules::addressWith(QStringLiteral("/emby/Videos/%1/AdditionalParts"), itemId),
                        query, Call{.mode = mode});
    HttpResponse response = co_await std::move(request);
    auto reading = readItemListAsync(std::move(response));
    co_return co_await std::move(reading);
}

// Finds items by the ids that outside catalogues give them; the key matches when one of the joined
// ids fits. It gives back at most 10 items and names no cache mode, so the extra is left out.
QCoro::Task<ItemList> Repository::searchItemByProviderIds(EmbyServer server, QStringList providerIds,
                                                          QList<ItemType> itemTypes)
{
    Query query;
    query.add(QStringLiteral("Recursive"), true)
        .add(QStringLiteral("Fields"), fullFields)
        .imageKeys()
        .add(QStringLiteral("Limit"), 10)
        .add(QStringLiteral("StartIndex"), 0)
        .add(QStringLiteral("AnyProviderIdEquals"), joinList(providerIds))
        .add(QStringLiteral("IncludeItemTypes"), query_text::itemTypes(itemTypes));
    auto request = send(server, httprules::addressWith(QStringLiteral("/emby/Users/%1/Items"), server.getUserId()), query);
    HttpResponse response = co_await std::move(request);
    auto reading = readItemListAsync(std::move(response));
    co_return co_await std::move(reading);
}

QCoro::Task<ItemList> Repository::search(EmbyServer server, QList<ItemType> itemTypes, bool includeMediaSources,
                                         QString searchTerm, QList<SortBy> sortBy, int startIndex)
{
    // Media sources make each record much larger, so they are added just for callers that ask.
    QString fields = QStringLiteral(
        "PrimaryImageAspectRatio,ProductionYear,Status,EndDate,CommunityRating,RecursiveItemCount,ProviderIds");
    if (includeMediaSources)
        fields += QStringLiteral(",MediaSources,AlternateMediaSources");
    // Pages hold 50 results, so the second page starts at index 50. Like
    // searchItemByProviderIds(), this names no cache mode.
    Query query;
    query.add(QStringLiteral("UserId"), server.getUserId())
        .add(QStringLiteral("SearchTerm"), searchTerm)
        .add(QStringLiteral("Recursive"), true)
        .add(QStringLiteral("SortBy"), query_text::sortBy(sortBy))
        .add(QStringLiteral("SortOrder"), "Ascending")
        .add(QStringLiteral("GroupProgramsBySeries"), true)
        .add(QStringLiteral("IncludeItemTypes"), query_text::itemTypes(itemTypes))
        .add(QStringLiteral("Fields"), fields)
        .imageKeys()
        .add(QStringLiteral("Limit"), 50)
        .add(QStringLiteral("StartIndex"), startIndex);
    auto request = send(server, httprules::addressWith(QStringLiteral("/emby/Users/%1/Items"), server.getUserId()), query);
    HttpResponse response = co_await std::move(request);
    auto reading = readItemListAsync(std::move(response));
    co_return co_await std::move(reading);
}

// At most 30 episodes. Without a series id the request covers the whole server, and an unset
// enableResumable leaves the choice to the server.
QCoro::Task<ItemList> Repository::getNextUp(EmbyServer server, CacheMode mode, std::optional<bool> enableResumable,
                                            std::optional<QString> seriesId, std::optional<int> startIndex)
{
    Query query;
    query.add(QStringLiteral("UserId"), server.getUserId())
        .add(QStringLiteral("Fields"), "Width,Height,ProviderIds,Overview,ParentId,People,CommunityRating,Chapters")
        .addIf(QStringLiteral("EnableResumable"), enableResumable)
        .addIf(QStringLiteral("SeriesId"), seriesId)
        .add(QStringLiteral("Limit"), 30)
        .addIf(QStringLiteral("StartIndex"), startIndex);
    auto request = send(server, QStringLiteral("/emby/Shows/NextUp"), query, Call{.mode = mode});
    HttpResponse response = co_await std::move(request);
    auto reading = readItemListAsync(std::move(response));
    co_return co_await std::move(reading);
}

QCoro::Task<ItemList> Repository::getResume(EmbyServer server, CacheMode mode, int limit, int startIndex,
                                            std::optional<QString> parentId)
{
    // The parent goes through add() and not addIf(), so with no parent the bare ParentId key is
    // still sent.
    Query query;
    query.add(QStringLiteral("Fields"), "ProductionYear,EndDate,Status,ProviderIds")
        .add(QStringLiteral("ImageTypeLimit"), 1)
        .add(QStringLiteral("MediaTypes"), "Video")
        .add(QStringLiteral("ParentId"), parentId)
        .add(QStringLiteral("Limit"), limit)
        .add(QStringLiteral("StartIndex"), startIndex);
    auto request = send(
        server, httprules::addressWith(QStringLiteral("/emby/Users/%1/Items/Resume"), server.getUserId()), query, Call{.mode = mode});
    HttpResponse response = co_await std::move(request);
    auto reading = readItemListAsync(std::move(response));
    co_return co_await std::move(reading);
}

// An empty Query is enough, since the user id is already in the path.
QCoro::Task<ItemList> Repository::getViews(EmbyServer server, CacheMode mode)
{
    auto request = send(server, httprules::addressWith(QStringLiteral("/emby/Users/%1/Views"), server.getUserId()),
                        Query(), Call{.mode = mode});
    HttpResponse response = co_await std::move(request);
    auto reading = readItemListAsync(std::move(response));
    co_return co_await std::move(reading);
}

// Differs from the other lists in its result: the answer is a plain JSON array with no wrapping
// object, so it needs its own reader.
QCoro::Task<QList<Item>> Repository::getLatest(EmbyServer server, CacheMode mode, QString parentId)
{
    Query query;
    query.add(QStringLiteral("ParentId"), parentId)
        .add(QStringLiteral("limit"), 20)
        .imageKeys()
        .add(QStringLiteral("Fields"), listFields);
    auto request = send(
        server, httprules::addressWith(QStringLiteral("/emby/Users/%1/Items/Latest"), server.getUserId()), query, Call{.mode = mode});
    HttpResponse response = co_await std::move(request);
    auto reading = readRecords<QList<Item>>(std::move(response), [](const HttpResponse &r) {
        // Looks at the body directly instead of through jsonBody(): an answer that is no JSON or
        // no array gives an empty list here, where the other calls throw.
        const Json *body = r.json();
        if (!body || !body->is_array())
            return QList<Item>();
        return json::readArray<Item>(*body, [](const Json &j) { return Item::fromJson(j); });
    });
    co_return co_await std::move(reading);
}

// At most 20 channels, in the server's own channel order and limited to those that are on the air.
QCoro::Task<ItemList> Repository::getChannel(EmbyServer server, CacheMode mode)
{
    Query query;
    query.add(QStringLiteral("UserId"), server.getUserId())
        .add(QStringLiteral("limit"), 20)
        .imageKeys()
        .add(QStringLiteral("Fields"), "PrimaryImageAspectRatio")
        .add(QStringLiteral("SortBy"), "DefaultChannelOrder")
        .add(QStringLiteral("SortOrder"), "Ascending")
        .add(QStringLiteral("IsAiring"), "true");
    auto request = send(server, QStringLiteral("/emby/LiveTv/Channels"), query, Call{.mode = mode});
    HttpResponse response = co_await std::move(request);
    auto reading = readItemListAsync(std::move(response));
    co_return co_await std::move(reading);
}

// Asks for up to 20 unplayed films and series in random order, so two requests seldom give the
// same list.
QCoro::Task<ItemList> Repository::getRecommend(EmbyServer server, CacheMode mode)
{
    Query query;
    query.add(QStringLiteral("Recursive"), true)
        .add(QStringLiteral("Fields"), "ProductionYear,PrimaryImageAspectRatio,CommunityRating,Overview,OfficialRating,"
                                       "Genres,ProviderIds")
        .imageKeys()
        .add(QStringLiteral("Limit"), 20)
        .add(QStringLiteral("StartIndex"), 0)
        .add(QStringLiteral("SortBy"), "Random")
        .add(QStringLiteral("IncludeItemTypes"), "Movie,Series")
        .add(QStringLiteral("Filters"), "IsUnplayed")
        .add(QStringLiteral("ImageTypes"), "Primary,Backdrop,Logo");
    // The expiry is the next local midnight, so a cached pick ends with the day instead of staying
    // for good.
    auto request = send(server, httprules::addressWith(QStringLiteral("/emby/Users/%1/Items"), server.getUserId()), query,
                        Call{.mode = mode, .cacheExpireTime = nextMidnight(QDateTime::currentDateTime())});
    HttpResponse response = co_await std::move(request);
    auto reading = readItemListAsync(std::move(response));
    co_return co_await std::move(reading);
}

// A single record of totals, read through LibraryCounts::fromJson.
QCoro::Task<LibraryCounts> Repository::getLibraryCounts(EmbyServer server, CacheMode mode)
{
    auto request = send(server, QStringLiteral("/emby/Items/Counts"), Query(), Call{.mode = mode});
    HttpResponse response = co_await std::move(request);
    auto reading = readRecordAsync<LibraryCounts>(std::move(response));
    co_return co_await std::move(reading);
}

// Adds ImageTypeLimit by itself and not imageKeys(), so the kinds of image are not narrowed.
QCoro::Task<ItemList> Repository::getFavoritePeople(EmbyServer server, CacheMode mode, int limit,
                                                    QList<SortBy> sortBy, int startIndex)
{
    Query query;
    query.add(QStringLiteral("UserId"), server.getUserId())
        .add(QStringLiteral("Recursive"), true)
        .add(QStringLiteral("Fields"), listFields)
        .add(QStringLiteral("ImageTypeLimit"), 1)
        .add(QStringLiteral("Limit"), limit)
        .add(QStringLiteral("StartIndex"), startIndex)
        .add(QStringLiteral("Filters"), "IsFavorite")
        .add(QStringLiteral("SortBy"), query_text::sortBy(sortBy))
        .add(QStringLiteral("SortOrder"), "Ascending");
    auto request = send(server, QStringLiteral("/emby/Persons"), query, Call{.mode = mode});
    HttpResponse response = co_await std::move(request);
    auto reading = readItemListAsync(std::move(response));
    co_return co_await std::move(reading);
}

// Unlike filterValues(), it hands the parent to the reader too, so genres that come without a
// parent get the one they were asked for.
QCoro::Task<ItemList> Repository::getGenres(EmbyServer server, CacheMode mode, QList<ItemType> itemTypes,
                                            std::optional<QString> parentId, std::optional<int> limit, int startIndex)
{
    // With no limit the Limit key is sent bare, the same wish for all values that filterValues()
    // expresses with bare().
    Query query;
    query.add(QStringLiteral("UserId"), server.getUserId())
        .add(QStringLiteral("Recursive"), true)
        .add(QStringLiteral("Fields"), "ParentId")
        .imageKeys()
        .add(QStringLiteral("SortBy"), serverValue(SortBy::sortName))
        .add(QStringLiteral("SortOrder"), "Ascending")
        .addIf(QStringLiteral("ParentId"), parentId)   // none: the whole server
        .add(QStringLiteral("IncludeItemTypes"), query_text::itemTypes(itemTypes))
        .add(QStringLiteral("Limit"), limit ? std::optional<QString>(QString::number(*limit)) : std::nullopt)
        .add(QStringLiteral("StartIndex"), startIndex);
    auto request = send(server, QStringLiteral("/emby/Genres"), query, Call{.mode = mode});
    HttpResponse response = co_await std::move(request);
    auto reading = readItemListAsync(std::move(response), parentId);
    co_return co_await std::move(reading);
}

namespace {
// Shared body of the ratings, studios, years and tags calls, which differ in path and sort order.
// Those four are plain functions that return this task, so the arguments are moved into this
// coroutine's own frame.
QCoro::Task<ItemList> filterValues(EmbyServer server, CacheMode mode, QList<ItemType> itemTypes, std::optional<QString> parentId,
                                   QString path, QString sortOrder, std::optional<int> limit, int startIndex)
{
    Query query;
    query.add(QStringLiteral("UserId"), server.getUserId())
        .add(QStringLiteral("Recursive"), true)
        .add(QStringLiteral("SortBy"), serverValue(SortBy::sortName))
        .add(QStringLiteral("SortOrder"), sortOrder)
        .addIf(QStringLiteral("ParentId"), parentId)   // none: the whole server
        .add(QStringLiteral("IncludeItemTypes"), query_text::itemTypes(itemTypes));
    if (limit)
        query.add(QStringLiteral("Limit"), *limit);
    else
        query.bare(QStringLiteral("Limit"));   // no limit: every value
    query.add(QStringLiteral("StartIndex"), startIndex);
    auto request = send(server, path, query, Call{.mode = mode});
    HttpResponse response = co_await std::move(request);
    auto reading = readItemListAsync(std::move(response));
    co_return co_await std::move(reading);
}
}   // namespace

// The arguments are moved on, and the request starts from filterValues(); nothing is awaited here.
QCoro::Task<ItemList> Repository::getOfficialRatings(EmbyServer server, CacheMode mode, QList<ItemType> itemTypes,
                                                     std::optional<QString> parentId, std::optional<int> limit, int startIndex)
{
    return filterValues(std::move(server), mode, std::move(itemTypes), std::move(parentId),
                        QStringLiteral("/emby/OfficialRatings"), QStringLiteral("Ascending"), limit, startIndex);
}

QCoro::Task<ItemList> Repository::getStudios(EmbyServer server, CacheMode mode, QList<ItemType> itemTypes,
                                             std::optional<QString> parentId, std::optional<int> limit, int startIndex)
{
    return filterValues(std::move(server), mode, std::move(itemTypes), std::move(parentId),
                        QStringLiteral("/emby/Studios"), QStringLiteral("Ascending"), limit, startIndex);
}

// The one of the four that sorts downwards, so the newest year comes first.
QCoro::Task<ItemList> Repository::getYears(EmbyServer server, CacheMode mode, QList<ItemType> itemTypes,
                                           std::optional<QString> parentId, std::optional<int> limit, int startIndex)
{
    return filterValues(std::move(server), mode, std::move(itemTypes), std::move(parentId),
                        QStringLiteral("/emby/Years"), QStringLiteral("Descending"), limit, startIndex);
}

QCoro::Task<ItemList> Repository::getTags(EmbyServer server, CacheMode mode, QList<ItemType> itemTypes,
                                          std::optional<QString> parentId, std::optional<int> limit, int startIndex)
{
    return filterValues(std::move(server), mode, std::move(itemTypes), std::move(parentId),
                        QStringLiteral("/emby/Tags"), QStringLiteral("Ascending"), limit, startIndex);
}

// One address serves both directions: POST marks the item as played and DELETE takes the mark
// away. The server answers with the item's new user data, so the caller can show it without asking
// again.
QCoro::Task<UserData> Repository::updatePlayedStatus(EmbyServer server, QString itemId, bool played)
{
    auto request = send(
        server, httprules::addressWith(QStringLiteral("/emby/Users/%1/PlayedItems/%2"), server.getUserId(), itemId), Query(),
        Call{.method = played ? QStringLiteral("POST") : QStringLiteral("DELETE"), .body = QString()});
    HttpResponse response = co_await std::move(request);
    auto reading = readRecordAsync<UserData>(std::move(response));
    co_return co_await std::move(reading);
}

// Works like updatePlayedStatus(), with POST to add the favourite and DELETE to remove it.
QCoro::Task<UserData> Repository::updateFavoriteStatus(EmbyServer server, QString itemId, bool favorite)
{
    auto request = send(
        server, httprules::addressWith(QStringLiteral("/emby/Users/%1/FavoriteItems/%2"), server.getUserId(), itemId), Query(),
        Call{.method = favorite ? QStringLiteral("POST") : QStringLiteral("DELETE"), .body = QString()});
    HttpResponse response = co_await std::move(request);
    auto reading = readRecordAsync<UserData>(std::move(response));
    co_return co_await std::move(reading);
}

// Hides the item from the resume list and deletes no media. The answer is not read, but the await
// is still needed, as it brings a failed request to the caller.
QCoro::Task<void> Repository::deleteResumeItem(EmbyServer server, QString itemId)
{
    Query query;
    query.add(QStringLiteral("Hide"), true);
    auto request = send(server, httprules::addressWith(QStringLiteral("/emby/Users/%1/Items/%2/HideFromResume"), server.getUserId(), itemId),
                        query, Call{.method = QStringLiteral("POST"), .body = QString(), .responseType = ResponseType::plain});
    co_await std::move(request);
}

// --- account and server ---------------------------------------------------------------------------

QCoro::Task<EmbyServerPublicInfo> Repository::getServerPublicInfo(QString address)
{
    // Held outside the try block because C++ allows no co_await in a handler: an empty optional
    // after it means that the first path was not found, and the second request starts from normal
    // code.
    std::optional<HttpResponse> response;
    try {
        auto request = HttpUtil::instance().get(address + QStringLiteral("/emby/System/Info/Public"));
        response = co_await std::move(request);
    } catch (const HttpError &error) {
        // Just a 404 leads to the second path. A timeout or a refusal would meet the same end
        // there, so it goes straight to the caller.
        if (!isNotFound(error))
            throw;
    }
    if (!response) {
        // The same path without the /emby prefix, for servers that don't have it. As the path is
        // simply appended, the address should not end in a slash.
        auto request2 = HttpUtil::instance().get(address + QStringLiteral("/System/Info/Public"));
        response = co_await std::move(request2);
    }
    auto reading = readRecordAsync<EmbyServerPublicInfo>(std::move(*response));
    co_return co_await std::move(reading);
}

// Logs in with a bare address and not through send(), which would refuse a server that has no
// token yet. It saves nothing; storing the login is up to the caller, as reLogin() does.
QCoro::Task<Authenticate> Repository::authenticate(QString password, QString address, QString username)
{
    Json body = Json::object();
    body["Username"] = json::fromQString(username);
    // The password goes out under two keys, Password and Pw, so that a server reading either one
    // finds it.
    body["Password"] = json::fromQString(password);
    body["Pw"] = json::fromQString(password);
    // Same pattern as getServerPublicInfo(): try the /emby path, and on 404 the bare one. A wrong
    // password is no 404, so it is not tried a second time.
    std::optional<HttpResponse> response;
    try {
        // The body is passed without a move because the second attempt may need it again.
        auto request = HttpUtil::instance().post(address + QStringLiteral("/emby/Users/AuthenticateByName"), body);
        response = co_await std::move(request);
    } catch (const HttpError &error) {
        if (!isNotFound(error))
            throw;
    }
    if (!response) {
        auto request2 = HttpUtil::instance().post(address + QStringLiteral("/Users/AuthenticateByName"), body);
        response = co_await std::move(request2);
    }
    auto reading = readRecordAsync<Authenticate>(std::move(*response));
    co_return co_await std::move(reading);
}

QCoro::Task<User> Repository::getUserInfo(EmbyServer server, bool failover)
{
    // A login that cannot be read beside a password that can: a new login with that password
    // instead of a request with no token, then the user of the new login.
    if (const EmbyServer listed = listServer(server); listed.tokenUnreadable() && !listed.passwordUnreadable()) {
        // Saves the new login and reloads the directory before it ends, so the lookup below sees
        // it. If it fails, its exception ends this call.
        auto login = reLogin(listed);
        co_await std::move(login);
        // Needed for the user id in the path below, which is read from this record and not from
        // the list.
        server = listServer(server);
    }
    // Asks for the token refresh step, so an expired token can be renewed during this request.
    // When both token and password are unreadable, the block above is skipped and send() throws
    // SignInNeededError.
    Call call;
    call.enableRefreshToken = true;
    if (failover)
        call.failoverIndex = -1;
    auto request = send(server, httprules::addressWith(QStringLiteral("/emby/Users/%1"), server.getUserId()), Query(), call);
    HttpResponse response = co_await std::move(request);
    auto reading = readRecordAsync<User>(std::move(response));
    co_return co_await std::move(reading);
}

// Changes the password on the server alone. The saved record is not touched here, so a caller that
// wants later automatic logins to work must store the new password itself.
QCoro::Task<void> Repository::updatePassword(EmbyServer server, QString currentPassword, QString newPassword)
{
    Json body = Json::object();
    body["CurrentPw"] = json::fromQString(currentPassword);
    body["NewPw"] = json::fromQString(newPassword);
    body["ResetPassword"] = false;
    auto request = send(server, httprules::addressWith(QStringLiteral("/emby/Users/%1/Password"), server.getUserId()), Query(),
                        Call{.method = QStringLiteral("POST"), .body = body, .responseType = ResponseType::plain});
    co_await std::move(request);
}

// --- saved servers --------------------------------------------------------------------------------

AppDatabase &Repository::_appDatabase()
{
    // init() has to run before instance() is dereferenced; going through this function keeps that
    // order for each database call.
    AppDatabase::init();
    return *AppDatabase::instance();
}

// Writes to the database but does not reload ServerDirectory. Until someone does, listServer()
// goes on giving what the directory holds, which is why reLogin() reloads after saving.
QCoro::Task<qint64> Repository::saveServer(EmbyServer server)
{
    auto request = _appDatabase().insertOrUpdate(std::move(server));
    co_return co_await std::move(request);
}

// Returns the servers in display order and repairs the stored order on the way, so that each
// orderIndex equals its position.
QCoro::Task<QList<EmbyServer>> Repository::getServerList()
{
    auto request = _appDatabase().selectAll();
    QList<EmbyServer> servers = co_await std::move(request);
    // The stable sort keeps servers with equal indexes in the order the database gave them, so
    // ties don't jump about between calls.
    std::stable_sort(servers.begin(), servers.end(),
                     [](const EmbyServer &a, const EmbyServer &b) { return a.orderIndex() < b.orderIndex(); });
    std::vector<QCoro::Task<qint64>> writes;
    for (qsizetype i = 0; i < servers.size(); ++i) {
        // Just the records that are out of place are written. Stored indexes 0, 2, 2 become 0, 1,
        // 2: the second server is rewritten and the third already fits.
        if (servers.at(i).orderIndex() != i) {
            // The list entry is changed first and then written, so the returned list and the
            // database agree.
            servers[i] = servers.at(i).copyWith({.orderIndex = qint64(i)});
            writes.push_back(_appDatabase().insertOrUpdate(servers.at(i)));
        }
    }
    // The writes were queued together on the database's worker; wait for every one.
    for (QCoro::Task<qint64> &write : writes)
        co_await write;
    co_return servers;
}

QCoro::Task<void> Repository::deleteServer(EmbyServer server)
{
    // A record that was never saved has nothing to delete, so this ends quietly where listServer()
    // would throw.
    if (!server.id())
        co_return;
    auto request = _appDatabase().deleteServer(*server.id());
    co_await std::move(request);
}

// Hands the whole new list to the database in one call instead of deleting and saving servers one
// by one.
QCoro::Task<void> Repository::replaceServers(QList<EmbyServer> servers)
{
    auto request = _appDatabase().replaceAll(std::move(servers));
    co_await std::move(request);
}

// --- playback -------------------------------------------------------------------------------------

Json Repository::deviceProfile()
{
    // Builds the request body that tells the server what this player can handle; both requests of
    // getPlaybackInfo() send it. The bitrate limits are in bits per second, so 200000000 is 200
    // Mbit/s.
    Json profile = Json::object();
    profile["MaxStaticBitrate"] = 200000000;
    profile["MaxStreamingBitrate"] = 200000000;
    profile["MusicStreamingTranscodingBitrate"] = 200000000;
    // Names no containers or codecs, so video and audio of whatever format are offered for direct
    // play, and transcoding is the fallback.
    profile["DirectPlayProfiles"] = Json::array({Json{{"Type", "Video"}}, Json{{"Type", "Audio"}}});
    // The single fallback: HLS with MPEG-TS segments. The channel and segment counts are sent as
    // text, not as numbers.
    Json transcoding = Json::object();
    transcoding["Container"] = "ts";
    transcoding["Type"] = "Video";
    transcoding["AudioCodec"] = "aac,mp3,wav,ac3,eac3,flac,opus";
    transcoding["VideoCodec"] = "hevc,h264,h265,mpeg4";
    transcoding["Context"] = "Streaming";
    transcoding["Protocol"] = "hls";
    transcoding["MaxAudioChannels"] = "6";
    transcoding["MinSegments"] = "1";
    transcoding["BreakOnNonKeyFrames"] = true;
    transcoding["ManifestSubtitles"] = "vtt";
    profile["TranscodingProfiles"] = Json::array({transcoding});
    profile["ContainerProfiles"] = Json::array();
    Json subtitles = Json::array();
    // Adds one entry for each format under the given delivery method. A format may stand under
    // several methods, as vtt does under all three, since each pair is an entry of its own.
    auto add = [&](const char *method, std::initializer_list<const char *> formats) {
        for (const char *format : formats) {
            Json entry = Json::object();
            entry["Format"] = format;
            entry["Method"] = method;
            subtitles.push_back(entry);
        }
    };
    add("External", {"vtt", "ass", "ssa", "srt", "sub", "subrip", "smi", "ttml", "webvtt", "dvdsub", "sup"});
    add("Embed", {"dvdsub", "vobsub", "vtt", "ass", "ssa", "srt", "sub", "pgssub", "pgs", "subrip", "smi", "ttml", "webvtt", "mov_text", "dvb_teletext", "dvb_subtitle", "dvbsub", "idx", "sup"});
    add("Hls", {"vtt", "vtt"});
    // Copies the array as it is now, so formats added after this line would not reach the profile.
    profile["SubtitleProfiles"] = subtitles;
    // The profile is wrapped under one key, because the server expects it as a member of the body
    // and not as the body itself.
    Json body = Json::object();
    body["DeviceProfile"] = profile;
    return body;
}

QCoro::Task<PlaybackInfo> Repository::getPlaybackInfo(EmbyServer server, QString itemId, bool isPlayback)
{
    const QString path = httprules::addressWith(QStringLiteral("/emby/Items/%1/PlaybackInfo"), itemId);
    Query query;
    query.add(QStringLiteral("UserId"), server.getUserId()).add(QStringLiteral("IsPlayback"), isPlayback);
    // The owner the first request is started for owns the second too, which starts after a wait,
    // where its mark is no longer open.
    const QPointer<RequestCancel> owner = RequestCancel::current();
    // Remembers whether there was an owner at the start. The QPointer turns null when the owner is
    // destroyed, and by itself that would look the same as never having had one.
    const bool owned = owner;
    auto request = send(server, path, query, Call{.method = QStringLiteral("POST"), .body = deviceProfile()});
    HttpResponse response = co_await std::move(request);
    auto reading = readRecordAsync<PlaybackInfo>(std::move(response));
    PlaybackInfo info = co_await std::move(reading);
    // A request that already had isPlayback false is not repeated, since the second one would be
    // identical.
    if (info.mediaSources.isEmpty() && isPlayback) {
        // Some servers give no sources to a playback request for an item they would list; asking
        // as a plain information request gets them.
        Query again;
        again.add(QStringLiteral("UserId"), server.getUserId()).add(QStringLiteral("IsPlayback"), false);
        // Stops before the second request when the owner was destroyed during the wait. The answer
        // without sources is returned instead of an error.
        if (owned && !owner)
            co_return info;   // its owner has gone with whoever asked
        // Captures by reference, which holds because the values live in this coroutine's frame
        // until the second request is done.
        const auto sendAgain = [&] {
            return send(server, path, again, Call{.method = QStringLiteral("POST"), .body = deviceProfile()});
        };
        // With an owner the request is started through own(), so that it belongs to that owner as
        // the first did; with none it is started directly.
        auto request2 = owner ? owner->own(sendAgain) : sendAgain();
        HttpResponse second = co_await std::move(request2);
        auto reading2 = readRecordAsync<PlaybackInfo>(std::move(second));
        info = co_await std::move(reading2);
    }
    co_return info;
}

QCoro::Task<void> Repository::updatePlayStatus(EmbyServer server, PlaybackBody body, std::optional<QString> path)
{
    // Without a path this reports to the base address; with the path Progress it becomes
    // /emby/Sessions/Playing/Progress. The value is encoded, so a slash or question mark in it
    // cannot change the address.
    const QString target = path ? QStringLiteral("/emby/Sessions/Playing/") + httprules::encodedValue(*path)
                                : QStringLiteral("/emby/Sessions/Playing");
    auto request = send(server, target, Query(),
                        Call{.method = QStringLiteral("POST"), .body = body.toJson(), .responseType = ResponseType::plain});
    co_await std::move(request);
}

// --- other addresses ------------------------------------------------------------------------------

QCoro::Task<IconPack> Repository::getIconPack(QString address)
{
    RequestOptions options;
    // The address is not one of the saved servers and no server record goes with the request, so
    // the header step is told to leave it alone.
    options.extra.set(extra_keys::ignoreHeaderInterceptor, true);
    auto request = HttpUtil::instance().get(address, ClientType::emby, std::move(options));
    const HttpResponse response = co_await std::move(request);
    // Uses decodedBody() and not jsonBody(), because such files are often served as plain text.
    co_return IconPack::fromJson(decodedBody(response));
}

QCoro::Task<bool> Repository::isImageType(QString address)
{
    // Asks with HEAD, so the type is learned from the headers without loading the picture.
    RequestOptions options;
    options.method = QStringLiteral("HEAD");
    options.path = address;
    options.responseType = ResponseType::plain;
    options.extra.set(extra_keys::ignoreHeaderInterceptor, true);
    HttpClient &client = HttpUtil::instance().getClient(ClientType::emby);
    // The options already hold method and address, so the request goes straight to the client,
    // which completes them in compose().
    auto request = client.fetch(client.compose(std::move(options)));
    const HttpResponse response = co_await std::move(request);
    // A missing type is an error and not a "no": the caller can tell an address that is no image
    // from one that doesn't say.
    if (!response.headers.contains(QStringLiteral("content-type")))
        throw std::runtime_error(failuretexts::answerNoContentType().toStdString());
    // For example, image/png gives true and text/html gives false.
    co_return response.headers.value(QStringLiteral("content-type")).contains(QLatin1String("image"));
}

// fromUtf8() relies on the compiler storing the escaped characters as UTF-8.
static QString danmuProbeKeyword()
{
    // A title every danmaku service knows.
    return QString::fromUtf8("\u5929\u6c14\u4e4b\u5b50");
}

QCoro::Task<bool> Repository::checkDanmuAvailable(QString baseAddress)
{
    // The check is a real search on the service, with a keyword that should be known there.
    QueryParameters query;
    query.append(QueryParameter{QStringLiteral("keyword"), danmuProbeKeyword()});
    RequestOptions options;
    // The answer's content is not looked at, so it is not parsed as JSON; a request that ends
    // without an exception counts as available.
    options.responseType = ResponseType::plain;
    bool available = true;
    // Whatever goes wrong, from a bad address to an error status, means "not available", so this
    // call does not pass request errors on.
    try {
        auto request = HttpUtil::instance().get(baseAddress + QStringLiteral("/api/v2/search/anime"), ClientType::danmu,
                                                std::move(options), std::move(query));
        co_await std::move(request);
    } catch (...) {
        available = false;
    }
    co_return available;
}

// --- the token refresh step's new login ------------------------------------------------------------

QCoro::Task<void> Repository::reLogin(EmbyServer server)
{
    // The stored password cannot be read: a login with the empty text would only count as a failed
    // one against the account. The user signs in again instead.
    if (server.passwordUnreadable())
        throw std::runtime_error(failuretexts::storedPasswordUnreadable().toStdString());
    // The server information is fetched before the login, and the record is saved last: if either
    // request fails, the saved record stays as it was.
    auto request = getServerPublicInfo(server.serverUrl());
    const EmbyServerPublicInfo info = co_await std::move(request);
    // The old record supplies the address, name and password, so this works without a valid token.
    auto request2 = authenticate(server.password(), server.serverUrl(), server.username());
    const Authenticate login = co_await std::move(request2);
    // The whole login answer is stored as JSON text, from which the record's token and user are
    // read later.
    const QString loginJson = QString::fromUtf8(json::dump(login.toJson()));
    // Names just the fields that change; copyWith() keeps the rest, including the id, so the save
    // updates the same server instead of adding one.
    EmbyServer::Changes changes;
    changes.authenticateJson = loginJson;
    changes.avatarTag = login.user.primaryImageTag;
    changes.serverName = info.serverName;
    // Taken anew at each login, so a server that was replaced by the other kind is recognised from
    // then on.
    changes.isJellyfin = info.isJellyfin();
    changes.isActive = true;
    auto request3 = saveServer(server.copyWith(changes));
    co_await std::move(request3);
    // With no directory in place there is nothing to refresh, and the saved record is the whole
    // result.
    ServerDirectory *directory = ServerDirectory::current();
    if (!directory)
        co_return;
    // Awaited, so that the new token is in the list by the time this task ends; getUserInfo()
    // reads the list right afterwards.
    auto request4 = directory->reloadServers();
    co_await std::move(request4);
}
