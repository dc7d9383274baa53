/*
 * Loads a season and its episodes as two coroutines that run side by side and may finish in either
 * order. The episode half stores its list in `_episodes` and touches the state only when a season
 * is already shown; the season half builds the success state from its item and whatever
 * `_episodes` holds by then. While the season is shown, user data changes are written both to the
 * state and to the kept list.
 */
#include "pages/season/season_cubit.h"
#include "common/state/holder_guard.h"

#include "common/network/cache_miss.h"
#include "common/network/error_toast.h"
#include "common/network/repository.h"
#include "common/network/request_cancel.h"
#include "common/state/await_all.h"

#include <QPointer>

#include <exception>
#include <vector>

namespace {

void replaceSeasonUserData(QList<Item> &items, const QString &itemId, const UserData &userData)
{
    for (Item &item : items)
        if (item.id == itemId)
            item = item.copyWith(std::nullopt, userData);
}

}   // namespace

SeasonCubit::SeasonCubit(EmbyServer server, QObject *parent)
    : Cubit<SeasonState>(SeasonIdleState{}, parent), _server(std::move(server))
{
}

QCoro::Task<void> SeasonCubit::getDataFromCache(std::optional<QString> seriesId, QString seasonId)
{
    return _load(CacheMode::cacheOnly, std::move(seriesId), std::move(seasonId));
}

QCoro::Task<void> SeasonCubit::getData(std::optional<QString> seriesId, QString seasonId)
{
    return _load(CacheMode::networkOnlyAndUpdate, std::move(seriesId), std::move(seasonId));
}

QCoro::Task<void> SeasonCubit::refreshData(std::optional<QString> seriesId, QString seasonId)
{
    return _load(CacheMode::networkOnlyAndUpdate, std::move(seriesId), std::move(seasonId));
}

QCoro::Task<void> SeasonCubit::_load(CacheMode mode, std::optional<QString> seriesId, QString seasonId)
{
    // Both parts deal with their own failures: the group never throws.
    std::vector<QCoro::Task<void>> loads;
    loads.push_back(_getItemInfo(mode, seasonId));
    loads.push_back(_getEpisodes(mode, std::move(seriesId), seasonId));
    QCoro::Task<void> all = awaitAll(std::move(loads));
    co_await std::move(all);
}

QCoro::Task<void> SeasonCubit::_getItemInfo(CacheMode mode, QString seasonId)
{
    // The cubit can go away while the request is awaited, so after the `co_await` its members are
    // reached only through this guard.
    const ObjectGuard self(this);
    // Loading appears only for a network load with no season on the page; a cache load, or a
    // refresh over a shown season, leaves the state alone.
    if (mode != CacheMode::cacheOnly && !std::holds_alternative<SeasonSuccessState>(state()))
        emitState(SeasonLoadingState{});
    std::exception_ptr error;
    Item season;
    try {
        QCoro::Task<Item> asking =
            requests()->own([&] { return Repository::getItemInfo(_server, mode, std::move(seasonId)); });
        season = co_await std::move(asking);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || self->isClosed())
        co_return;
    if (error) {
        // A cache miss ends quietly in the network mode too: no failure state and no toast.
        if (mode == CacheMode::cacheOnly || isResponseCacheMiss(error))
            co_return;
        if (!std::holds_alternative<SeasonSuccessState>(self->state()))
            self->emitState(SeasonFailureState{});
        ErrorExtension::toast(error);
        co_return;
    }
    // `_episodes` is read at this moment. If the episodes came first they are in this state; if
    // not, `_getEpisodes` adds them with an emit of its own.
    self->emitState(SeasonSuccessState{std::move(season), self->_episodes});
}

QCoro::Task<void> SeasonCubit::_getEpisodes(CacheMode mode, std::optional<QString> seriesId, QString seasonId)
{
    if (!seriesId)
        co_return;
    const ObjectGuard self(this);
    QList<Item> items;
    try {
        QCoro::Task<ItemList> asking =
            requests()->own([&] { return Repository::getEpisodes(_server, mode, *seriesId, seasonId); });
        items = (co_await std::move(asking)).items;
    } catch (...) {
        co_return;   // the list keeps what it had
    }
    if (!self || self->isClosed())
        co_return;
    // Stored before the state is looked at, so a list that arrives ahead of the season is not
    // lost. An empty answer is stored as an empty list, which differs from none.
    self->_episodes = items;
    if (const auto *shown = std::get_if<SeasonSuccessState>(&self->state()))
        self->emitState(shown->copyWith(std::move(items)));
}

void SeasonCubit::updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData)
{
    // A server without an id compares unequal to every number, so it ends here as well.
    if (_server.id() != serverId)
        return;
    const auto *shown = std::get_if<SeasonSuccessState>(&state());
    if (!shown)
        return;
    SeasonSuccessState next = *shown;
    if (next.itemInfo.id == itemId)
        next.itemInfo = next.itemInfo.copyWith(std::nullopt, userData);
    if (next.items)
        replaceSeasonUserData(*next.items, itemId, userData);
    // `_getItemInfo` builds its next state from this list, so leaving it out would bring the old
    // user data back on a reload of the season item.
    if (_episodes)
        replaceSeasonUserData(*_episodes, itemId, userData);
    emitState(std::move(next));
}
