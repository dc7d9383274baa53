#pragma once
// The holders that carry the saved servers through the user interface: EmbyServerCubit (every
// saved server, one instance for the whole application), CurrentEmbyServerCubit (the id of the
// server a page shows) and the look-ups that give a page or a service its server.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <stdexcept>

#include "common/network/server_directory.h"
#include "common/state/cubit.h"
#include "common/state/emby_server_state.h"
#include "models/local/emby_server.h"
#include "models/local/view_cover_type_data.h"
#include "models/local/view_filter_data.h"
#include "models/local/view_sort_data.h"
#include "models/remote/item_list.h"
#include "models/remote/user.h"

class EmbyServerCubit : public Cubit<EmbyServerState>
{
    Q_OBJECT

public:
    // The single instance, created at first use (state: no list yet) and never closed. Creating it
    // connects the HTTP steps that need the server list: the new login of the token refresh step
    // and the address the failover step settles on; and, unless one is installed already, installs
    // the application's server directory (this list and the settings) for the network layer.
    static EmbyServerCubit &instance();

    // Server ids whose failover has settled in this run; only grows.
    static const QSet<qint64> &finishFailoverServers();

    // Start-up: loads the list (checking every login in the background), then the one-time strm
    // migration.
    QCoro::Task<void> init();
    QCoro::Task<void> getServerList(bool initAvatar = false);
    // Asks every server of the list for its user and stores what changed; a few servers at a time,
    // none once the holder is gone, and none that a later pass has taken over.
    QCoro::Task<void> initUserInfo(QList<EmbyServer> servers);

    QCoro::Task<void> swap(int from, int to);
    QCoro::Task<void> deleteServer(EmbyServer server);
    QCoro::Task<void> swapLibrary(EmbyServer server, QList<Item> libraries, int from, int to);
    QCoro::Task<void> toggleLibraryVisible(EmbyServer server, QString libraryId);
    QCoro::Task<void> restoreLibraryOrderAndVisible(EmbyServer server);
    QCoro::Task<void> toggleStrmDirectLinkPlay(EmbyServer server);
    QCoro::Task<void> updateSelectedServerRouting(EmbyServer server, std::optional<ServerRouting> routing,
                                                  std::optional<bool> enableFailover = std::nullopt);
    QCoro::Task<void> updateServerRouting(EmbyServer server, QList<ServerRouting> routings);
    QCoro::Task<void> updateMainServerRouting(EmbyServer server, ServerRouting routing);
    QCoro::Task<void> swapServerRouting(EmbyServer server, int from, int to);
    QCoro::Task<void> updateRemark(EmbyServer server, QString remark);
    QCoro::Task<void> setIconUrl(EmbyServer server, QString iconUrl);
    QCoro::Task<void> updateViewCoverType(EmbyServer server, QString id, ViewTab tab, ViewCoverType coverType);
    QCoro::Task<void> updateViewSortData(EmbyServer server, QString id, ViewTab tab, SortBy sortBy,
                                         SortOrder sortOrder);
    QCoro::Task<void> updateViewFilter(EmbyServer server, QString id, ViewFilterPlayState playState,
                                       bool favoritesOnly, QList<Item> genres,
                                       QList<Item> tags, QList<Item> years,
                                       QList<Item> studios, QList<Item> officialRatings);

    // How the login check asks a server for its user (the server API by default; tests replace it).
    using UserInfoFetcher = std::function<QCoro::Task<User>(EmbyServer, bool failover)>;
    void setUserInfoFetcher(UserInfoFetcher fetcher) { _userInfoFetcher = std::move(fetcher); }

    // The clock of the login-check stamps (local milliseconds; tests may fix it).
    void setClock(std::function<qint64()> clock) { _clock = std::move(clock); }

    // The one-time strm migration; public for its tests.
    QCoro::Task<void> _migrationStrmDirectLinkPlay();
    static constexpr const char *migrateStrmDirectLinkPlayKey = "migrateStrmDirectLinkPlay";

    // Tests: a fresh holder without the network connections of the single instance.
    EmbyServerCubit();

private:
    QCoro::Task<std::optional<User>> _getUserInfo(EmbyServer server, bool failover);
    QCoro::Task<void> _checkOne(EmbyServer server, qint64 stamp);
    // Replaces the element with the same id (byId) or the element equal to `old`; a list that no
    // longer holds it is left as it is (the stored change stays in the database).
    void _emitReplacingId(const EmbyServer &changed);
    void _emitReplacingEqual(const EmbyServer &old, const EmbyServer &changed);

    QHash<qint64, qint64> _startStamps;
    UserInfoFetcher _userInfoFetcher;
    std::function<qint64()> _clock;
};

// The id of the server a page shows; created with its initial id, changed by emitting a new one.
class CurrentEmbyServerCubit : public Cubit<std::optional<qint64>>
{
    Q_OBJECT

public:
    explicit CurrentEmbyServerCubit(std::optional<qint64> id, QObject *parent = nullptr)
        : Cubit<std::optional<qint64>>(id, parent)
    {
    }
    void emit_(std::optional<qint64> id) { emitState(id); }

    // The holder for the navigation shell: the server whose id is `lastUsedLibraryId`, else the
    // first of the list, else none.
    static std::optional<qint64> shellInitialId(const std::optional<QList<EmbyServer>> &servers,
                                                std::optional<qint64> lastUsedLibraryId);
};

// The look-ups; `current` is the nearest current-server holder (nullptr: none). The forms whose
// names end in Maybe give none where the others throw ServerLookupError.
EmbyServer embyServer(const CurrentEmbyServerCubit *current);
qint64 embyServerId(const CurrentEmbyServerCubit *current);
std::optional<qint64> embyServerIdMaybe(const CurrentEmbyServerCubit *current);
std::optional<EmbyServer> embyServerMaybe(const CurrentEmbyServerCubit *current);
EmbyServer embyServerById(qint64 id);
std::optional<EmbyServer> embyServerByIdMaybe(std::optional<qint64> id);

// The ids of the servers shown on the federated pages: every server of `servers` (in list order)
// whose hideFederated flag is off, servers without an id left out; none for no list. The second
// form reads the application's list once; pages that follow the list call it again on each of its
// stateChanged.
QList<qint64> getAvailableFederatedServerIds(const std::optional<QList<EmbyServer>> &servers);
QList<qint64> getAvailableFederatedServerIds();
