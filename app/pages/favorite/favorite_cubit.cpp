/*
 * Loads favourites as a set of parallel queries and merges each answer into the shared state.
 * `getData` creates a completion and starts `_runFull`, which wraps `_loadAll` with the loading
 * flag and the error report; the cache and quiet loads call `_loadAll` directly. There each query
 * runs inside `settleFavorites`, so one failure cannot stop the others, and its answer enters the
 * state through `_publish`. State is copied, changed and emitted without a suspension in between,
 * so concurrent answers do not undo each other. After each wait for an answer the cubit may be
 * gone or closed, which is checked before it is touched.
 */
#include "pages/favorite/favorite_cubit.h"
#include "common/state/holder_guard.h"

#include <QCoro/QCoroSignal>

#include <vector>

#include "common/network/error_toast.h"
#include "common/network/request_cancel.h"
#include "common/network/repository.h"
#include "common/state/item_cubit.h"
#include "models/local/sort_by.h"
#include "models/local/sort_order.h"

namespace {

constexpr int kFavoriteLimit = 20;

// Runs a load to its end; its failure goes to `first` when it is the first one, never thrown. A
// request set aside while the page was hidden is no failure: the page asks again when shown.
QCoro::Task<void> settleFavorites(QCoro::Task<void> load, std::shared_ptr<std::exception_ptr> first)
{
    try {
        co_await std::move(load);
    } catch (...) {
        // Later failures find the slot filled and are dropped, so `first` holds the earliest in
        // time, not in page order.
        if (first && !*first && !RequestCancel::isSetAside(std::current_exception()))
            *first = std::current_exception();
    }
}

}   // namespace

QList<Item> &FavoriteState::listOf(ItemType type)
{
    // Movies are reached through the default branch. A type added to `favoriteSectionTypes`
    // without its own case would therefore overwrite the movies list.
    switch (type) {
    case ItemType::series:
        return series;
    case ItemType::season:
        return seasons;
    case ItemType::episode:
        return episodes;
    case ItemType::video:
        return videos;
    case ItemType::boxSet:
        return boxSets;
    case ItemType::person:
        return peoples;
    case ItemType::tvChannel:
        return tvChannels;
    default:
        return movies;
    }
}

const QList<Item> &FavoriteState::listOf(ItemType type) const
{
    // The other overload only picks a member and writes nothing; the const return type keeps the
    // caller from changing the list.
    return const_cast<FavoriteState *>(this)->listOf(type);
}

bool FavoriteState::isEmpty() const
{
    for (ItemType type : favoriteSectionTypes()) {
        if (!listOf(type).isEmpty())
            return false;
    }
    return true;
}

const QList<ItemType> &favoriteSectionTypes()
{
    // The order is a contract: the page's models, titles and section indexes are matched to these
    // types by position.
    static const QList<ItemType> types{ItemType::movie, ItemType::series, ItemType::season, ItemType::episode,
                                       ItemType::video, ItemType::boxSet, ItemType::person, ItemType::tvChannel};
    return types;
}

FavoriteCubit::FavoriteCubit(EmbyServer server, QObject *parent)
    : Cubit<FavoriteState>(FavoriteState{}, parent), _server(std::move(server))
{
}

QCoro::Task<void> FavoriteCubit::getDataFromCache()
{
    auto all = _loadAll(CacheMode::cacheOnly);
    co_await std::move(all);
}

QCoro::Task<void> FavoriteCubit::getData()
{
    std::shared_ptr<SharedCompletion> completion = _pending;
    // A finished completion is replaced rather than reused, so a call after the end of a load
    // starts a new one.
    if (!completion || completion->isFinished()) {
        completion = std::make_shared<SharedCompletion>();
        // Stored before the loading state is emitted: a listener that calls `getData` in response
        // joins this load instead of starting a second.
        _pending = completion;
        FavoriteState loading = state();
        loading.isLoading = true;
        emitState(loading);
        // Runs on its own; every caller waits for the completion only.
        _runFull(completion);
    }
    // The load may already have ended inside the call above. Its signal would then be past, and
    // waiting for it would never resume.
    if (!completion->isFinished())
        co_await qCoro(completion.get(), &SharedCompletion::finished);
}

QCoro::Task<void> FavoriteCubit::_runFull(std::shared_ptr<SharedCompletion> completion)
{
    // The cubit can be destroyed while the load is awaited, so members are used afterwards only if
    // the guard still holds.
    const ObjectGuard self(this);
    auto first = std::make_shared<std::exception_ptr>();
    auto all = _loadAll(CacheMode::networkOnlyAndUpdate, first);
    co_await std::move(all);
    if (self && !isClosed()) {
        if (*first) {
            if (_report)
                _report(*first);
            else
                ErrorExtension::toast(*first);
        }
        // Read again after the wait, because the answers have changed the lists meanwhile; a copy
        // taken before the load would put the old ones back.
        FavoriteState done = state();
        done.isLoading = false;
        emitState(done);
    }
    // Outside the check on purpose: callers waiting on the completion must be released even when
    // the cubit has closed or gone. The parameter keeps the completion alive for this.
    completion->finish();
}

QCoro::Task<void> FavoriteCubit::refreshData()
{
    auto all = _loadAll(CacheMode::networkOnlyAndUpdate);
    co_await std::move(all);
}

QCoro::Task<void> FavoriteCubit::_loadAll(CacheMode mode, std::shared_ptr<std::exception_ptr> first)
{
    // Without a caller's slot, failures land in a local one that nobody reads, which keeps the
    // load silent.
    if (!first)
        first = std::make_shared<std::exception_ptr>();
    std::vector<QCoro::Task<void>> loads;
    // Started together, in page order; the people of a Jellyfin server come from its own query.
    for (ItemType type : favoriteSectionTypes()) {
        if (type == ItemType::person && _server.isJellyfin())
            loads.push_back(settleFavorites(_getFavoritePeople(mode), first));
        else
            loads.push_back(settleFavorites(_getFavorite(mode, type), first));
    }
    // The tasks are already running, so awaiting them in turn does not serialise them. If series
    // answers before movies, its list is published while this loop still waits for movies.
    for (QCoro::Task<void> &load : loads)
        co_await std::move(load);
}

QCoro::Task<void> FavoriteCubit::_getFavorite(CacheMode mode, ItemType type)
{
    const ObjectGuard self(this);
    ItemListQuery query;
    query.recursive = true;
    query.includeItemTypes = QList<ItemType>{type};
    query.filters = QStringList{QStringLiteral("IsFavorite")};
    query.sortBy = QList<SortBy>{SortBy::sortName};
    query.sortOrder = SortOrder::ascending;
    auto request = requests()->own([&] { return Repository::getItemList(_server, mode, kFavoriteLimit, 0, query); });
    const ItemList list = co_await std::move(request);
    if (!self || isClosed())
        co_return;
    _publish(type, list.items);
}

QCoro::Task<void> FavoriteCubit::_getFavoritePeople(CacheMode mode)
{
    const ObjectGuard self(this);
    auto request = requests()->own(
        [&] { return Repository::getFavoritePeople(_server, mode, kFavoriteLimit, QList<SortBy>{SortBy::sortName}, 0); });
    const ItemList list = co_await std::move(request);
    if (!self || isClosed())
        co_return;
    _publish(ItemType::person, list.items);
}

void FavoriteCubit::_publish(ItemType type, const QList<Item> &items)
{
    // Starts from the current state and replaces one list, so answers may arrive in any order.
    FavoriteState next = state();
    next.listOf(type) = items;
    emitState(next);
}

void FavoriteCubit::updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData)
{
    // A server without an id matches no change.
    if (!_server.id() || serverId != *_server.id())
        return;
    FavoriteState next = state();
    for (ItemType type : favoriteSectionTypes()) {
        QList<Item> &items = next.listOf(type);
        for (Item &item : items) {
            if (item.id == itemId)
                item = item.copyWith(std::nullopt, userData);
        }
        // Runs over every list, not just the changed item. An item without user data counts as not
        // favourite and leaves too.
        items.removeIf([](const Item &item) { return !item.userData || !item.userData->isFavorite; });
    }
    emitState(next);
}

void FavoriteCubit::applyItemEffect(const Effect &effect)
{
    if (const auto *played = effect.as<UpdateItemPlayedEffect>())
        updateItemIfNeed(played->serverId, played->itemId, played->userData);
    else if (const auto *favorite = effect.as<UpdateItemFavoriteEffect>())
        updateItemIfNeed(favorite->serverId, favorite->itemId, favorite->userData);
}
