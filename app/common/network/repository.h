#pragma once
// Repository: every call `app` makes to a media server (Emby, and Jellyfin through the same calls),
// the saved-server storage operations, and a few helper requests to addresses that are not a media
// server. Each call builds the full address for one saved server from the current server list,
// attaches the extras that steer the HTTP steps and the response cache, and reads the JSON answer
// into the records of the data model. No call catches an error: the caller decides what the user
// sees.
//
// Jellyfin servers: newer Jellyfin releases dropped the "/emby" path prefix, so for a server stored
// as Jellyfin the same paths are sent without it (older Jellyfin releases serve both forms).

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

#include "common/network/http_types.h"
#include "models/local/emby_server.h"
#include "models/local/emby_server_public_info.h"
#include "models/local/item_type.h"
#include "models/local/sort_by.h"
#include "models/local/sort_order.h"
#include "models/remote/authenticate.h"
#include "models/remote/icon_pack.h"
#include "models/remote/item_list.h"
#include "models/remote/library_counts.h"
#include "models/remote/playback_body.h"
#include "models/remote/playback_info.h"
#include "models/remote/user.h"
#include "models/remote/user_data.h"

class AppDatabase;

// The named arguments of getItemList; every one but `recursive` is left out of the query when none.
struct ItemListQuery
{
    bool recursive = true;
    std::optional<QList<SortBy>> sortBy;
    std::optional<SortOrder> sortOrder;
    std::optional<QString> parentId;
    std::optional<QList<ItemType>> includeItemTypes;
    std::optional<QStringList> filters;   // e.g. "IsFavorite", "IsPlayed"
    std::optional<QStringList> genreIds;
    std::optional<QStringList> tagIds;
    std::optional<QStringList> years;
    std::optional<QString> personIds;   // sent unchanged
    std::optional<QStringList> studioIds;
    std::optional<QStringList> officialRatingIds;   // joined with "|"
    std::optional<QStringList> listItemIds;
};

class Repository
{
public:
    // Recurring query values.
    static const QString imageTypes;   // "Primary,Backdrop,Thumb,Logo"
    static const QString listFields;
    static const QString fullFields;

    // --- library and item calls -----------------------------------------------------------------
    static QCoro::Task<ItemList> getItemList(EmbyServer server, CacheMode mode, int limit, int startIndex,
                                             ItemListQuery query = {});
    static QCoro::Task<Item> getItemInfo(EmbyServer server, CacheMode mode, QString itemId);
    static QCoro::Task<ItemList> getSimilar(EmbyServer server, CacheMode mode, QString itemId);
    static QCoro::Task<ItemList> getSeasons(EmbyServer server, CacheMode mode, QString seriesId);
    static QCoro::Task<ItemList> getEpisodes(EmbyServer server, CacheMode mode, QString seriesId,
                                             std::optional<QString> seasonId = std::nullopt,
                                             std::optional<int> limit = std::nullopt,
                                             std::optional<int> startIndex = std::nullopt);
    static QCoro::Task<ItemList> getFullEpisodes(EmbyServer server, qint64 seasonNumber, QString seriesId);
    static QCoro::Task<ItemList> getAdditionalParts(EmbyServer server, CacheMode mode, QString itemId);
    static QCoro::Task<ItemList> searchItemByProviderIds(EmbyServer server, QStringList providerIds,
                                                         QList<ItemType> itemTypes);
    static QCoro::Task<ItemList> search(EmbyServer server, QList<ItemType> itemTypes, bool includeMediaSources,
                                        QString searchTerm, QList<SortBy> sortBy, int startIndex);
    static QCoro::Task<ItemList> getNextUp(EmbyServer server, CacheMode mode,
                                           std::optional<bool> enableResumable = std::nullopt,
                                           std::optional<QString> seriesId = std::nullopt,
                                           std::optional<int> startIndex = std::nullopt);
    static QCoro::Task<ItemList> getResume(EmbyServer server, CacheMode mode, int limit, int startIndex,
                                           std::optional<QString> parentId = std::nullopt);
    static QCoro::Task<ItemList> getViews(EmbyServer server, CacheMode mode);
    static QCoro::Task<QList<Item>> getLatest(EmbyServer server, CacheMode mode, QString parentId);
    static QCoro::Task<ItemList> getChannel(EmbyServer server, CacheMode mode);
    static QCoro::Task<ItemList> getRecommend(EmbyServer server, CacheMode mode);
    static QCoro::Task<LibraryCounts> getLibraryCounts(EmbyServer server, CacheMode mode);
    static QCoro::Task<ItemList> getFavoritePeople(EmbyServer server, CacheMode mode, int limit,
                                                   QList<SortBy> sortBy, int startIndex);
    // The filter values of a library (`parentId`) or, with none, of the whole server.
    static QCoro::Task<ItemList> getGenres(EmbyServer server, CacheMode mode, QList<ItemType> itemTypes,
                                           std::optional<QString> parentId, std::optional<int> limit = std::nullopt,
                                           int startIndex = 0);
    // Without `limit` every value is asked for; with one, the page of that many from `startIndex`.
    static QCoro::Task<ItemList> getOfficialRatings(EmbyServer server, CacheMode mode, QList<ItemType> itemTypes,
                                                    std::optional<QString> parentId,
                                                    std::optional<int> limit = std::nullopt, int startIndex = 0);
    static QCoro::Task<ItemList> getStudios(EmbyServer server, CacheMode mode, QList<ItemType> itemTypes,
                                            std::optional<QString> parentId, std::optional<int> limit = std::nullopt,
                                            int startIndex = 0);
    static QCoro::Task<ItemList> getYears(EmbyServer server, CacheMode mode, QList<ItemType> itemTypes,
                                          std::optional<QString> parentId, std::optional<int> limit = std::nullopt,
                                          int startIndex = 0);
    static QCoro::Task<ItemList> getTags(EmbyServer server, CacheMode mode, QList<ItemType> itemTypes,
                                         std::optional<QString> parentId, std::optional<int> limit = std::nullopt,
                                         int startIndex = 0);
    static QCoro::Task<UserData> updatePlayedStatus(EmbyServer server, QString itemId, bool played);
    static QCoro::Task<UserData> updateFavoriteStatus(EmbyServer server, QString itemId, bool favorite);
    static QCoro::Task<void> deleteResumeItem(EmbyServer server, QString itemId);

    // --- account and server -----------------------------------------------------------------------
    // Asks {address}/emby/System/Info/Public; a server that answers 404 there (newer Jellyfin
    // releases) is asked again at {address}/System/Info/Public.
    static QCoro::Task<EmbyServerPublicInfo> getServerPublicInfo(QString address);
    // Logs in at {address}/emby/Users/AuthenticateByName, or without the prefix when that answers 404.
    static QCoro::Task<Authenticate> authenticate(QString password, QString address, QString username);
    static QCoro::Task<User> getUserInfo(EmbyServer server, bool failover);
    static QCoro::Task<void> updatePassword(EmbyServer server, QString currentPassword, QString newPassword);

    // --- saved servers ------------------------------------------------------------------------------
    // Gives the row id (the new one after an insert).
    static QCoro::Task<qint64> saveServer(EmbyServer server);
    // All saved servers by orderIndex, renumbered 0, 1, 2, ... (renumbered ones are stored again).
    static QCoro::Task<QList<EmbyServer>> getServerList();
    static QCoro::Task<void> deleteServer(EmbyServer server);
    // Replaces every saved server in one transaction: on failure the old rows stay.
    static QCoro::Task<void> replaceServers(QList<EmbyServer> servers);

    // --- playback -----------------------------------------------------------------------------------
    static QCoro::Task<PlaybackInfo> getPlaybackInfo(EmbyServer server, QString itemId, bool isPlayback = true);
    // path: none for the start report, "Progress" or "Stopped".
    static QCoro::Task<void> updatePlayStatus(EmbyServer server, PlaybackBody body,
                                              std::optional<QString> path = std::nullopt);
    // The fixed device profile: {"DeviceProfile": {...}}.
    static Json deviceProfile();

    // --- other addresses ----------------------------------------------------------------------------
    static QCoro::Task<IconPack> getIconPack(QString address);
    static QCoro::Task<bool> isImageType(QString address);
    static QCoro::Task<bool> checkDanmuAvailable(QString baseAddress);

    // --- helpers shared with the addresses of EmbyUrls ----------------------------------------------
    // The server as found by id in the current server list (the caller's copy may be stale).
    static EmbyServer listServer(const EmbyServer &server);
    // The base address of the server now (main or selected alternative address).
    static QString serverBase(const EmbyServer &server);
    // Server ids whose failover has settled in this run (their selected address is final).
    static const QSet<qint64> &finishFailoverServers();
    // A server path as the server expects it: unchanged for Emby, without "/emby" for Jellyfin.
    static QString serverPath(const EmbyServer &server, const QString &path);
    static QString _generateUrl(const EmbyServer &server, const QString &path);

    // The new login of the token refresh step: public information, login, storing the server with
    // its new login and reloading the server list.
    static QCoro::Task<void> reLogin(EmbyServer server);

    // The start (00:00 local time) of the day after `now`.
    static QDateTime nextMidnight(const QDateTime &now);

private:
    static AppDatabase &_appDatabase();
};

// Query value helpers.
namespace query_text {
QString boolean(bool value);
QString sortBy(const QList<SortBy> &values);
QString itemTypes(const QList<ItemType> &values);
}   // namespace query_text
