/*
 * Gives each of the three federated loaders its request to one server and the local edits that
 * keep its entries current between loads. The base class calls request() for each chosen server
 * and stores the answer in that server's entry. Item effects take another path: applyItemEffect()
 * picks the edit, which checks that the entry is `success` and then goes through mapEntry(), so
 * the state is copied, changed and emitted as a whole. Libraries take no item effects;
 * shownViews() only filters and sorts the list it is given.
 */
#include "pages/federated/federated_cubit.h"
#include "common/state/holder_guard.h"

#include <algorithm>
#include <limits>

#include "common/network/repository.h"
#include "common/state/emby_server_cubit.h"
#include "common/state/item_cubit.h"
#include "models/local/item_type.h"
#include "models/local/sort_by.h"
#include "models/local/sort_order.h"

namespace {

constexpr int kFederatedResumeLimit = 50;
// Applies to one server's reply, with movies and series counted together, since a single query
// asks for both.
constexpr int kFederatedFavoriteLimit = 50;

// An item without user data counts as not favourite.
bool isFavorite(const Item &item)
{
    return item.userData && item.userData->isFavorite;
}

// Works on the caller's own copy of the list, so the held state stays untouched until mapEntry()
// emits. An id the list lacks changes nothing.
void patch(QList<Item> &items, const QString &itemId, const UserData &userData)
{
    for (Item &item : items) {
        if (item.id == itemId)
            item = item.copyWith(std::nullopt, userData);
    }
}

}   // namespace

std::optional<QList<EmbyServer>> federatedApplicationServers()
{
    return EmbyServerCubit::instance().state().servers;
}

// An empty source, a missing list and an unknown id all give none, so callers have one case to
// handle.
std::optional<EmbyServer> federatedServerById(const FederatedServerSource &source, qint64 id)
{
    const std::optional<QList<EmbyServer>> list = source ? source() : std::nullopt;
    if (!list)
        return std::nullopt;
    for (const EmbyServer &server : *list) {
        // The id is optional: a server without one equals no number and is never returned.
        if (server.id() == id)
            return server;
    }
    return std::nullopt;
}

// ---- continue watching

QCoro::Task<QList<Item>> FederatedResumeCubit::request(EmbyServer server, CacheMode mode)
{
    auto asked = Repository::getResume(std::move(server), mode, kFederatedResumeLimit, 0);
    // An exception from the request leaves through this await; _one() turns it into `failure`,
    // refreshResume() drops it.
    const ItemList list = co_await std::move(asked);
    co_return list.items;
}

void FederatedResumeCubit::updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData)
{
    const FederatedResumeResult *held = state().entryOf(serverId);
    // An entry that is loading or failed is left alone, and a played mark then starts no reload
    // either.
    if (!held || held->status != FederatedStatus::success)
        return;
    mapEntry(serverId, [&](const FederatedResumeResult &entry) {
        QList<Item> items = entry.data;
        patch(items, itemId, userData);
        // No status is passed, so the entry stays `success` and the tab does not go back to
        // loading for a local edit.
        return entry.copyWith(std::nullopt, items);
    });
    // The patch updates the item but cannot tell which items now belong in the row; that comes
    // from the server. The task is not awaited: it runs on by itself and handles its own failures.
    if (userData.played)
        refreshResume(serverId);
}

// Goes past _load(), so the entry is not set to `loading` and the old row stays visible until the
// answer arrives. It is not single-flight: two played marks send two requests.
QCoro::Task<void> FederatedResumeCubit::refreshResume(qint64 serverId)
{
    // A server deleted meanwhile is not asked (and not looked up where a miss throws).
    const std::optional<EmbyServer> server = federatedServerById(servers(), serverId);
    if (!server)
        co_return;
    // Taken before the first suspension, because the loader may be destroyed while the request is
    // under way.
    const ObjectGuard self(this);
    std::optional<QList<Item>> items;
    try {
        auto asked = ownedRequest(*server, CacheMode::networkOnlyAndUpdate);
        items = co_await std::move(asked);
    } catch (...) {
        items.reset();
    }
    // The guard is tested first: isClosed() would read a destroyed object otherwise.
    if (!self || isClosed() || !items)
        co_return;
    // If a newer load has dropped this server meanwhile, mapEntry() finds no entry and emits
    // nothing.
    mapEntry(serverId, [&](const FederatedResumeResult &entry) {
        return entry.copyWith(FederatedStatus::success, *items);
    });
}

void FederatedResumeCubit::removeResumeItem(qint64 serverId, const Item &item)
{
    const FederatedResumeResult *held = state().entryOf(serverId);
    if (!held || held->status != FederatedStatus::success)
        return;
    mapEntry(serverId, [&](const FederatedResumeResult &entry) {
        QList<Item> items = entry.data;
        items.removeIf([&](const Item &kept) { return kept.id == item.id; });
        return entry.copyWith(std::nullopt, items);
    });
}

// Effects of other kinds are ignored. A favourite change matters here too, since the items of this
// row carry the same user data.
void FederatedResumeCubit::applyItemEffect(const Effect &effect)
{
    if (const auto *played = effect.as<UpdateItemPlayedEffect>())
        updateItemIfNeed(played->serverId, played->itemId, played->userData);
    else if (const auto *favorite = effect.as<UpdateItemFavoriteEffect>())
        updateItemIfNeed(favorite->serverId, favorite->itemId, favorite->userData);
    else if (const auto *removed = effect.as<DeleteResumeItemEffect>())
        removeResumeItem(removed->serverId, removed->item);
}

// ---- favourites

FederatedFavoriteLists FederatedFavoriteCubit::split(const QList<Item> &items)
{
    FederatedFavoriteLists lists;
    for (const Item &item : items) {
        // The match is exact, case included. Movie A, Series B, Episode C, Movie D give movies A,
        // D and series B.
        if (item.type == QLatin1String("Movie"))
            lists.movies << item;
        else if (item.type == QLatin1String("Series"))
            lists.series << item;
    }
    return lists;
}

QCoro::Task<FederatedFavoriteLists> FederatedFavoriteCubit::request(EmbyServer server, CacheMode mode)
{
    ItemListQuery query;
    query.recursive = true;
    query.includeItemTypes = QList<ItemType>{ItemType::movie, ItemType::series};
    query.filters = QStringList{QStringLiteral("IsFavorite")};
    // split() keeps the reply's order, so this sort also orders each of the two lists.
    query.sortBy = QList<SortBy>{SortBy::sortName};
    query.sortOrder = SortOrder::ascending;
    auto asked = Repository::getItemList(std::move(server), mode, kFederatedFavoriteLimit, 0, query);
    const ItemList list = co_await std::move(asked);
    co_return split(list.items);
}

void FederatedFavoriteCubit::updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData)
{
    const FederatedFavoriteResult *held = state().entryOf(serverId);
    if (!held || held->status != FederatedStatus::success)
        return;
    mapEntry(serverId, [&](const FederatedFavoriteResult &entry) {
        FederatedFavoriteLists lists = entry.data;
        // The effect does not say which type the item has, so both lists are searched.
        for (QList<Item> *items : {&lists.movies, &lists.series}) {
            patch(*items, itemId, userData);
            // Must follow the patch, which is what clears the mark. An item newly made favourite
            // is not added here; it appears with a later load.
            items->removeIf([](const Item &item) { return !isFavorite(item); });
        }
        return entry.copyWith(std::nullopt, lists);
    });
}

void FederatedFavoriteCubit::applyItemEffect(const Effect &effect)
{
    if (const auto *played = effect.as<UpdateItemPlayedEffect>())
        updateItemIfNeed(played->serverId, played->itemId, played->userData);
    else if (const auto *favorite = effect.as<UpdateItemFavoriteEffect>())
        updateItemIfNeed(favorite->serverId, favorite->itemId, favorite->userData);
}

// ---- libraries

QCoro::Task<QList<Item>> FederatedLibraryCubit::request(EmbyServer server, CacheMode mode)
{
    auto asked = Repository::getViews(std::move(server), mode);
    const ItemList list = co_await std::move(asked);
    co_return list.items;
}

// With views A, B, C, D, hidden B and order D, A the result is D, A, C.
QList<Item> FederatedLibraryCubit::shownViews(const QList<Item> &views, const QStringList &hidden,
                                              const QStringList &order)
{
    QList<Item> shown;
    for (const Item &view : views) {
        if (!hidden.contains(view.id))
            shown << view;
    }
    if (order.isEmpty())
        return shown;
    // indexOf() gives -1 for an id not in the order list, which would sort first; the largest
    // value puts it last instead.
    constexpr qsizetype unlisted = std::numeric_limits<qsizetype>::max();
    // Unlisted views all compare equal, so only a stable sort keeps them in the reply's order.
    std::stable_sort(shown.begin(), shown.end(), [&](const Item &a, const Item &b) {
        const qsizetype ia = order.indexOf(a.id);
        const qsizetype ib = order.indexOf(b.id);
        return (ia < 0 ? unlisted : ia) < (ib < 0 ? unlisted : ib);
    });
    return shown;
}
