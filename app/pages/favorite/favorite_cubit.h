#pragma once
// The favourites of one server in eight lists by item type (movies, series, seasons, episodes,
// videos, collections, people, TV channels), the first 20 of each by name.
//
// A load starts the eight queries together; each answer replaces its own list at once, so the
// sections appear one by one. `getData` is the full load: single-flight, `isLoading` while it runs,
// and one toast (the first failure) after all eight have ended. The cache load and the quiet load
// stay silent. Item changes made elsewhere patch the lists; an item no longer marked favourite
// leaves at once, newly marked ones wait for the next load. Closing ends the queries under way
// and those still queued, so a page that goes mid-load asks the server nothing more.

#include <QList>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "common/state/shared_completion.h"
#include "common/network/http_types.h"
#include "common/state/cubit.h"
#include "models/local/emby_server.h"
#include "models/local/item_type.h"
#include "models/remote/item_list.h"
#include "models/remote/user_data.h"

struct FavoriteState
{
    bool isLoading = false;
    QList<Item> movies;
    QList<Item> series;
    QList<Item> seasons;
    QList<Item> episodes;
    QList<Item> videos;
    QList<Item> boxSets;
    QList<Item> peoples;
    QList<Item> tvChannels;

    // The list a section of this type shows (movies for a type without a section).
    QList<Item> &listOf(ItemType type);
    const QList<Item> &listOf(ItemType type) const;
    bool isEmpty() const;

    bool operator==(const FavoriteState &other) const = default;
};

// The eight section types in page order.
const QList<ItemType> &favoriteSectionTypes();

class FavoriteCubit : public Cubit<FavoriteState>
{
    Q_OBJECT

public:
    using ErrorReporter = std::function<void(std::exception_ptr)>;

    explicit FavoriteCubit(EmbyServer server, QObject *parent = nullptr);

    const EmbyServer &server() const { return _server; }
    void setServer(EmbyServer server) { _server = std::move(server); }

    // The eight lists from the cache; failures (misses too) are ignored.
    QCoro::Task<void> getDataFromCache();
    // The full network load; a call while one runs joins it and starts nothing.
    QCoro::Task<void> getData();
    // The eight lists from the network without the loading flag; failures are ignored.
    QCoro::Task<void> refreshData();
    // New user data for the item in every list, then every item not marked favourite leaves.
    void updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData);
    // ItemCubit's played and favourite changes; other effects are ignored.
    void applyItemEffect(const Effect &effect);

    // Where the full load's failure goes (the error toast by default).
    void setErrorReporter(ErrorReporter reporter) { _report = std::move(reporter); }

private:
    QCoro::Task<void> _runFull(std::shared_ptr<SharedCompletion> completion);
    // The eight queries; the first failure goes to `first` (when given).
    QCoro::Task<void> _loadAll(CacheMode mode, std::shared_ptr<std::exception_ptr> first = nullptr);
    QCoro::Task<void> _getFavorite(CacheMode mode, ItemType type);
    QCoro::Task<void> _getFavoritePeople(CacheMode mode);
    void _publish(ItemType type, const QList<Item> &items);

    EmbyServer _server;
    std::shared_ptr<SharedCompletion> _pending;
    ErrorReporter _report;
};
