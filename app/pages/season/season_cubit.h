#pragma once
// `SeasonCubit`: loads the season page's data, the season item and the season's episodes, from the
// response cache and from the network, side by side. The episode list is kept apart from the
// state, so a page built when the season item arrives already carries the episodes that came
// before it. Once the page shows the season it never falls back to the loading or failure state.
// Closing ends the requests under way and those still queued.

#include "common/network/http_types.h"
#include "common/state/cubit.h"
#include "models/local/emby_server.h"
#include "models/remote/item_list.h"
#include "models/remote/user_data.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

// Nothing loaded yet (a cache load that found nothing leaves the page here).
struct SeasonIdleState
{
    bool operator==(const SeasonIdleState &) const = default;
};
struct SeasonLoadingState
{
    bool operator==(const SeasonLoadingState &) const = default;
};
struct SeasonFailureState
{
    bool operator==(const SeasonFailureState &) const = default;
};
struct SeasonSuccessState
{
    Item itemInfo;                      // the season
    std::optional<QList<Item>> items;   // its episodes in the server's order; none until loaded

    // A copy with the episode list replaced and, when given, the season item.
    SeasonSuccessState copyWith(std::optional<QList<Item>> newItems,
                                const std::optional<Item> &newItemInfo = std::nullopt) const
    {
        return SeasonSuccessState{newItemInfo.value_or(itemInfo), std::move(newItems)};
    }
    bool operator==(const SeasonSuccessState &) const = default;
};
using SeasonState = std::variant<SeasonIdleState, SeasonLoadingState, SeasonFailureState, SeasonSuccessState>;

class SeasonCubit : public Cubit<SeasonState>
{
    Q_OBJECT

public:
    explicit SeasonCubit(EmbyServer server, QObject *parent = nullptr);

    const EmbyServer &server() const { return _server; }
    // The last episode list that arrived (none before the first).
    const std::optional<QList<Item>> &episodes() const { return _episodes; }

    // The season item and its episodes from the cache only; a miss or any failure changes nothing.
    QCoro::Task<void> getDataFromCache(std::optional<QString> seriesId, QString seasonId);
    // The same from the network, the cache updated. A failure of the season item shows the failure
    // state while nothing is shown, and an error toast; a failure of the episodes is silent.
    QCoro::Task<void> getData(std::optional<QString> seriesId, QString seasonId);
    // The same as getData, when the user comes back to the page.
    QCoro::Task<void> refreshData(std::optional<QString> seriesId, QString seasonId);

    // A favourite or played change of an item of this server, applied to the season and to every
    // episode with that id (shown and kept).
    void updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData);

private:
    QCoro::Task<void> _load(CacheMode mode, std::optional<QString> seriesId, QString seasonId);
    QCoro::Task<void> _getItemInfo(CacheMode mode, QString seasonId);
    // Without a series id there is nothing to ask: the list stays as it is.
    QCoro::Task<void> _getEpisodes(CacheMode mode, std::optional<QString> seriesId, QString seasonId);

    EmbyServer _server;
    std::optional<QList<Item>> _episodes;
};
