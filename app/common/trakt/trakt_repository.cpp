/*
 * Builds the Trakt requests, sends them through the shared Trakt client and turns the JSON answers
 * into records. Both token calls go through tokenRequest and postToken and differ only in the
 * grant and the field that carries it. History changes get their body from historyBody, which
 * picks the nesting from the numbers it is given.
 */
#include "common/trakt/trakt_repository.h"

#include "common/network/extra_keys.h"
#include "common/network/http_util.h"
#include "common/trakt/trakt_options.h"

namespace {

// The reference comes out of the response, so callers keep the response in a local until the
// conversion is done.
const Json &bodyOf(const HttpResponse &response)
{
    const Json *body = response.json();
    if (!body)
        throw JsonError("the Trakt answer is not JSON");
    return *body;
}

// `key` names the field that holds `value`: "code" for a first login, "refresh_token" for a
// renewal. OAuth expects the redirect address to equal the one the code was requested with.
Json tokenRequest(const char *grantType, const char *key, const QString &value)
{
    const TraktOptions &options = TraktOptions::current();
    Json body = Json::object();
    body[key] = json::fromQString(value);
    body["client_id"] = json::fromQString(options.clientId);
    body["client_secret"] = json::fromQString(options.clientSecret);
    body["redirect_uri"] = trakt::redirectUri;
    body["grant_type"] = grantType;
    return body;
}

QCoro::Task<TraktToken> postToken(Json body)
{
    HttpResponse response = co_await HttpUtil::instance().post(TraktRepository::apiUrl(QStringLiteral("/oauth/token")),
                                                               RequestBody(std::move(body)), ClientType::trakt);
    co_return TraktToken::fromJson(bodyOf(response));
}

}   // namespace

QString TraktRepository::apiUrl(const QString &path)
{
    return TraktOptions::current().apiBaseUrl + path;
}

bool TraktRepository::isTokenRequest(const RequestOptions &options)
{
    // Compares only the end of the path, so a base address with a path of its own still matches,
    // as in "/proxy/oauth/token".
    return options.uri().path().endsWith(QLatin1String("/oauth/token"));
}

QCoro::Task<TraktToken> TraktRepository::getTraktToken(QString code)
{
    QCoro::Task<TraktToken> posting = postToken(tokenRequest("authorization_code", "code", code));
    co_return co_await posting;
}

QCoro::Task<TraktToken> TraktRepository::refreshTraktToken(QString refreshToken)
{
    QCoro::Task<TraktToken> posting = postToken(tokenRequest("refresh_token", "refresh_token", refreshToken));
    co_return co_await posting;
}

QCoro::Task<TraktSettings> TraktRepository::getTraktSettings(QString accessToken)
{
    RequestOptions options;
    options.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + accessToken);
    // Makes the request step leave this Authorization header alone; otherwise the token of a login
    // already stored would replace it. The version and key are still added.
    options.extra.set<bool>(extra_keys::ignoreHeaderInterceptor, true);
    HttpResponse response = co_await HttpUtil::instance().get(apiUrl(QStringLiteral("/users/settings")),
                                                              ClientType::trakt, std::move(options));
    co_return TraktSettings::fromJson(bodyOf(response));
}

QCoro::Task<QList<TraktHistory>> TraktRepository::getTraktHistory(QString type)
{
    HttpResponse response =
        co_await HttpUtil::instance().get(apiUrl(QStringLiteral("/sync/history/") + type), ClientType::trakt);
    co_return json::readArray<TraktHistory>(bodyOf(response), [](const Json &j) { return TraktHistory::fromJson(j); });
}

QCoro::Task<void> TraktRepository::updateTraktHistory(QString type, bool add, std::optional<qint64> episodeNumber,
                                                      std::optional<QString> imdb, std::optional<qint64> seasonNumber,
                                                      std::optional<QString> tmdb, std::optional<QString> tvdb)
{
    Json body = historyBody(type, episodeNumber, imdb, seasonNumber, tmdb, tvdb);
    const QString path = add ? QStringLiteral("/sync/history") : QStringLiteral("/sync/history/remove");
    co_await HttpUtil::instance().post(apiUrl(path), RequestBody(std::move(body)), ClientType::trakt);
}

Json TraktRepository::historyBody(const QString &type, std::optional<qint64> episodeNumber,
                                  std::optional<QString> imdb, std::optional<qint64> seasonNumber,
                                  std::optional<QString> tmdb, std::optional<QString> tvdb)
{
    // An id that is not given is left out, not sent as null; with none given, "ids" stays an empty
    // object.
    Json ids = Json::object();
    if (imdb)
        ids["imdb"] = json::fromQString(*imdb);
    if (tmdb)
        ids["tmdb"] = json::fromQString(*tmdb);
    if (tvdb)
        ids["tvdb"] = json::fromQString(*tvdb);

    Json entry = Json::object();
    entry["ids"] = std::move(ids);
    Json body = Json::object();
    // A film with tmdb "12" becomes {"movies":[{"ids":{"tmdb":"12"}}]}. An episode number without
    // a season number is ignored here.
    if (!seasonNumber) {
        body[type.toStdString()] = Json::array({std::move(entry)});
        return body;
    }
    // Season 2, episode 5 gives the show entry "seasons":[{"number":2,"episodes":[{"number":5}]}].
    // Without an episode number the list is omitted and the entry names the whole season. `type`
    // plays no part on this path.
    Json season = Json::object();
    season["number"] = *seasonNumber;
    if (episodeNumber) {
        Json episode = Json::object();
        episode["number"] = *episodeNumber;
        season["episodes"] = Json::array({std::move(episode)});
    }
    entry["seasons"] = Json::array({std::move(season)});
    body["shows"] = Json::array({std::move(entry)});
    return body;
}
