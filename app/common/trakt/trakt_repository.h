#pragma once
// The five requests `app` sends to the Trakt API, all on the Trakt HTTP client (whose own step adds
// the API version, the API key and the Bearer token of the stored login). Bodies are JSON objects.
// No call catches an error: the caller decides what the user sees.

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

#include "common/network/http_types.h"
#include "models/remote/trakt.h"

// Extras of a Trakt request that only the Trakt step reads.
namespace trakt_extra_keys {
inline const QString ignoreRefreshToken = QStringLiteral("_ignoreRefreshToken");   // bool: re-sent after a renewal
inline const QString ignoreRetry = QStringLiteral("_ignoreRetry");                 // bool: re-sent after a 429 wait
}   // namespace trakt_extra_keys

class TraktRepository
{
public:
    static QCoro::Task<TraktToken> getTraktToken(QString code);
    static QCoro::Task<TraktToken> refreshTraktToken(QString refreshToken);
    // Sent with the given token: no login is stored yet while a login completes.
    static QCoro::Task<TraktSettings> getTraktSettings(QString accessToken);
    // The first page of the watched history; type "movies" or "episodes".
    static QCoro::Task<QList<TraktHistory>> getTraktHistory(QString type);
    // Adds (POST /sync/history) or removes (POST /sync/history/remove) one entry; the answer is not read.
    static QCoro::Task<void> updateTraktHistory(QString type, bool add, std::optional<qint64> episodeNumber,
                                                std::optional<QString> imdb, std::optional<qint64> seasonNumber,
                                                std::optional<QString> tmdb, std::optional<QString> tvdb);

    // The body of a history change. `type` is "movies" or "shows" without a season number; with one the
    // entry is sent under "shows" as one season of the show, or one episode of that season.
    static Json historyBody(const QString &type, std::optional<qint64> episodeNumber, std::optional<QString> imdb,
                            std::optional<qint64> seasonNumber, std::optional<QString> tmdb,
                            std::optional<QString> tvdb);

    // Full address of an API path.
    static QString apiUrl(const QString &path);
    // True for the token endpoint, whose 401 answers are never handled by a renewal.
    static bool isTokenRequest(const RequestOptions &options);
};
