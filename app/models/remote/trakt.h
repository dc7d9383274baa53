#pragma once
// The Trakt login of the application and the Trakt answers the Trakt client reads. Keys are the
// Trakt API's own; TraktConfig is also the stored form of the login (preference traktConfigKey).

#include <QString>

#include <optional>

#include "utils/json.h"

struct TraktToken
{
    QString accessToken;        // "access_token", required
    QString refreshToken;       // "refresh_token", required
    qint64 expiresIn = 86400;   // "expires_in", seconds of validity
    qint64 createdAt = 0;       // "created_at", seconds since 1970-01-01 UTC

    // Seconds since 1970-01-01 UTC at which the token stops being valid.
    qint64 expiresAt() const { return createdAt + expiresIn; }

    static TraktToken fromJson(const Json &json);
    Json toJson() const;
};

struct TraktUser
{
    QString username;   // the empty text when absent

    static TraktUser fromJson(const Json &json);
    Json toJson() const;
};

struct TraktSettings
{
    TraktUser user;   // required; every other key of the answer is ignored

    static TraktSettings fromJson(const Json &json);
    Json toJson() const;
};

struct TraktConfig
{
    TraktToken token;         // required object
    TraktSettings settings;   // required object

    static TraktConfig fromJson(const Json &json);
    Json toJson() const;

    TraktConfig copyWith(const TraktToken &newToken) const { return TraktConfig{newToken, settings}; }
};

struct TraktIds
{
    std::optional<qint64> trakt;
    std::optional<QString> imdb;
    std::optional<qint64> tvdb;
    std::optional<qint64> tmdb;

    static TraktIds fromJson(const Json &json);
    Json toJson() const;
};

// A film, a show or an episode inside a history entry.
struct TraktData
{
    QString title;                  // the empty text when absent
    TraktIds ids;                   // required object
    std::optional<qint64> season;   // of an episode
    std::optional<qint64> number;   // of an episode

    static TraktData fromJson(const Json &json);
    Json toJson() const;
};

// One entry of the watched history.
struct TraktHistory
{
    QString type;   // required, as the service sends it
    std::optional<TraktData> show;
    std::optional<TraktData> episode;
    std::optional<TraktData> movie;

    static TraktHistory fromJson(const Json &json);
    Json toJson() const;
};
