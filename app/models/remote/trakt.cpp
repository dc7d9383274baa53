/*
 * Converts the Trakt records between JSON and structs: the stored login with its token and
 * settings, and the history entries with their ids. Parsing runs from the outside in, each record
 * handing its nested objects to their own fromJson(), and writing mirrors that. Keys a record
 * cannot do without go through the two required helpers at the top, while the others fall back to
 * a default or stay unset.
 */
#include "models/remote/trakt.h"

#include "models/record_support.h"

namespace {

// Reads the key as an optional first, so that a missing text is told apart from one that is
// present but empty; records::required then turns the optional into a plain value.
QString requiredString(const json::ObjectReader &r, std::string_view key)
{
    return records::required(r.optString(key), key);
}

// The object counterpart of requiredString(). T needs a static fromJson(const Json &), which may
// in turn require keys of its own, so a requirement deep inside applies to the whole record.
template <class T>
T requiredObject(const json::ObjectReader &r, std::string_view key)
{
    return records::required(r.optObject<T>(key, [](const Json &j) { return T::fromJson(j); }), key);
}

}   // namespace

TraktToken TraktToken::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    TraktToken result;
    result.accessToken = requiredString(r, "access_token");
    result.refreshToken = requiredString(r, "refresh_token");
    // Both tokens are mandatory, but the times have defaults. The fallback of 86400 is one day, as
    // OAuth counts expires_in in seconds.
    result.expiresIn = r.getInt("expires_in", 86400);
    result.createdAt = r.getInt("created_at", 0);
    return result;
}

Json TraktToken::toJson() const
{
    using records::appendKey;
    using records::toJsonValue;
    Json object = Json::object();
    appendKey(object, "access_token", toJsonValue(accessToken));
    appendKey(object, "refresh_token", toJsonValue(refreshToken));
    appendKey(object, "expires_in", toJsonValue(expiresIn));
    appendKey(object, "created_at", toJsonValue(createdAt));
    return object;
}

TraktUser TraktUser::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    return TraktUser{r.getString("username")};
}

Json TraktUser::toJson() const
{
    Json object = Json::object();
    records::appendKey(object, "username", records::toJsonValue(username));
    return object;
}

TraktSettings TraktSettings::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    // The user object is mandatory, whereas a missing username inside it is not passed through the
    // required helpers.
    return TraktSettings{requiredObject<TraktUser>(r, "user")};
}

Json TraktSettings::toJson() const
{
    Json object = Json::object();
    records::appendKey(object, "user", user.toJson());
    return object;
}

TraktConfig TraktConfig::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    TraktConfig result;
    // Both halves are mandatory, so a login with a token but no settings does not count as
    // complete. The username sits at settings, user, username.
    result.token = requiredObject<TraktToken>(r, "token");
    result.settings = requiredObject<TraktSettings>(r, "settings");
    return result;
}

Json TraktConfig::toJson() const
{
    Json object = Json::object();
    records::appendKey(object, "token", token.toJson());
    records::appendKey(object, "settings", settings.toJson());
    return object;
}

// Shared by reading and writing, so a further id service needs one entry here and a member of the
// same name.
#define TRAKT_IDS_FIELDS(X) X(trakt, "trakt") X(imdb, "imdb") X(tvdb, "tvdb") X(tmdb, "tmdb")

TraktIds TraktIds::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    TraktIds result;
    TRAKT_IDS_FIELDS(ZELVO_READ_FIELD)
    return result;
}

Json TraktIds::toJson() const
{
    Json object = Json::object();
    TRAKT_IDS_FIELDS(ZELVO_WRITE_FIELD)
    return object;
}

TraktData TraktData::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    TraktData result;
    result.title = r.getString("title");
    result.ids = requiredObject<TraktIds>(r, "ids");
    // Season and number stay optional, so an entry without them is still accepted, unlike one
    // without ids.
    result.season = r.optInt("season");
    result.number = r.optInt("number");
    return result;
}

Json TraktData::toJson() const
{
    using records::appendKey;
    using records::toJsonValue;
    Json object = Json::object();
    appendKey(object, "title", toJsonValue(title));
    appendKey(object, "ids", ids.toJson());
    appendKey(object, "season", toJsonValue(season));
    appendKey(object, "number", toJsonValue(number));
    return object;
}

TraktHistory TraktHistory::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    TraktHistory result;
    // Only the type is mandatory. The show, episode and movie are read independently of it, so
    // nothing here checks that the type agrees with the objects that are present.
    result.type = requiredString(r, "type");
    records::readField(r, "show", result.show);
    records::readField(r, "episode", result.episode);
    records::readField(r, "movie", result.movie);
    return result;
}

Json TraktHistory::toJson() const
{
    using records::appendKey;
    using records::toJsonValue;
    Json object = Json::object();
    appendKey(object, "type", toJsonValue(type));
    appendKey(object, "show", toJsonValue(show));
    appendKey(object, "episode", toJsonValue(episode));
    appendKey(object, "movie", toJsonValue(movie));
    return object;
}
