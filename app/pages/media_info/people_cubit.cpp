/*
 * Loads a person's item and the movies, series and episodes found for that person, from the cache
 * or the network. The four requests run side by side and may finish in any order. Lists are kept
 * in the object as they arrive; the person's item opens the success state with the lists kept so
 * far, and later ones are added to it. User data changes go to both the kept lists and the shown
 * state.
 */
#include "pages/media_info/people_cubit.h"
#include "common/state/holder_guard.h"

#include "common/network/cache_miss.h"
#include "common/network/error_toast.h"
#include "common/network/repository.h"
#include "common/network/request_cancel.h"

#include <QPointer>

#include <exception>

namespace {

// Writing through the loop detaches the list from others sharing its data, so a state emitted
// earlier keeps its old items.
void applyUserData(QList<Item> &items, const QString &itemId, const UserData &userData)
{
    for (Item &item : items)
        if (item.id == itemId)
            item = item.copyWith(std::nullopt, userData);
}

}   // namespace

// std::nullopt means keep, so a list can be replaced, even by an empty one, but not set back to
// not loaded.
PeopleSuccessState PeopleSuccessState::copyWith(const std::optional<Item> &newItem,
                                                const std::optional<QList<Item>> &newMovies,
                                                const std::optional<QList<Item>> &newSeries,
                                                const std::optional<QList<Item>> &newEpisodes) const
{
    PeopleSuccessState copy = *this;
    if (newItem)
        copy.item = *newItem;
    if (newMovies)
        copy.movies = newMovies;
    if (newSeries)
        copy.series = newSeries;
    if (newEpisodes)
        copy.episodes = newEpisodes;
    return copy;
}

PeopleCubit::PeopleCubit(EmbyServer server, QObject *parent)
    : Cubit<PeopleState>(PeopleLoadingState{}, parent), _server(std::move(server))
{
}

QCoro::Task<void> PeopleCubit::getData(QString personId)
{
    return _load(CacheMode::networkOnlyAndUpdate, std::move(personId));
}

QCoro::Task<void> PeopleCubit::getDataFromCache(QString personId)
{
    return _load(CacheMode::cacheOnly, std::move(personId));
}

QCoro::Task<void> PeopleCubit::_load(CacheMode mode, QString personId)
{
    // All four start before the first wait; each publishes as it arrives and handles its own
    // failure.
    QCoro::Task<void> people = _getPeople(mode, personId);
    QCoro::Task<void> movies = _getMovie(mode, personId);
    QCoro::Task<void> series = _getSeries(mode, personId);
    QCoro::Task<void> episodes = _getEpisode(mode, personId);
    // The order of these waits only affects when the returned task ends. No member is used after
    // them, so no guard is needed here.
    co_await std::move(people);
    co_await std::move(movies);
    co_await std::move(series);
    co_await std::move(episodes);
}

QCoro::Task<void> PeopleCubit::_getPeople(CacheMode mode, QString personId)
{
    // The cubit may be destroyed while the request runs, so `self` is tested before members are
    // used after the wait.
    const ObjectGuard self(this);
    // A reload leaves a person already shown in place; loading appears only when there is nothing
    // to keep.
    if (!std::holds_alternative<PeopleSuccessState>(state()))
        emitState(PeopleLoadingState{});
    std::exception_ptr error;
    try {
        QCoro::Task<Item> fetching =
            requests()->own([&] { return Repository::getItemInfo(_server, mode, personId); });
        Item item = co_await std::move(fetching);
        if (!self)
            co_return;
        self->emitState(PeopleSuccessState{std::move(item), self->_movies, self->_series, self->_episodes});
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    // Failed cache reads end silently: with nothing shown, the state stays loading until another
    // load settles it.
    if (!self || self->isClosed() || mode == CacheMode::cacheOnly || isResponseCacheMiss(error))
        co_return;
    // Content already shown survives a failed reload, and the toast is then the only sign.
    if (!std::holds_alternative<PeopleSuccessState>(self->state()))
        self->emitState(PeopleFailureState{});
    ErrorExtension::toast(error);
}

QCoro::Task<void> PeopleCubit::_getMovie(CacheMode mode, QString personId)
{
    return _getList(mode, std::move(personId), ItemType::movie, List::movies);
}

QCoro::Task<void> PeopleCubit::_getSeries(CacheMode mode, QString personId)
{
    return _getList(mode, std::move(personId), ItemType::series, List::series);
}

QCoro::Task<void> PeopleCubit::_getEpisode(CacheMode mode, QString personId)
{
    return _getList(mode, std::move(personId), ItemType::episode, List::episodes);
}

QCoro::Task<void> PeopleCubit::_getList(CacheMode mode, QString personId, ItemType type, List list)
{
    const ObjectGuard self(this);
    ItemListQuery query;
    query.sortBy = QList<SortBy>{SortBy::sortName};
    query.sortOrder = SortOrder::ascending;
    query.includeItemTypes = QList<ItemType>{type};
    query.personIds = personId;
    QList<Item> items;
    try {
        QCoro::Task<ItemList> fetching =
            requests()->own([&] { return Repository::getItemList(_server, mode, listLimit, 0, std::move(query)); });
        items = (co_await std::move(fetching)).items;
    } catch (...) {
        // A list that failed stays as it was.
        co_return;
    }
    if (!self || self->isClosed())
        co_return;
    std::optional<QList<Item>> &kept =
        list == List::movies ? self->_movies : (list == List::series ? self->_series : self->_episodes);
    // Kept even while no person is shown. If movies arrive first, nothing is emitted here and
    // _getPeople later builds its state with them; if the person came first, the branch below
    // emits a copy holding the new list.
    kept = items;
    if (const auto *shown = std::get_if<PeopleSuccessState>(&self->state())) {
        switch (list) {
        case List::movies:
            self->emitState(shown->copyWith(std::nullopt, items));
            break;
        case List::series:
            self->emitState(shown->copyWith(std::nullopt, std::nullopt, items));
            break;
        case List::episodes:
            self->emitState(shown->copyWith(std::nullopt, std::nullopt, std::nullopt, items));
            break;
        }
    }
}

void PeopleCubit::updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData)
{
    if (_server.id() != serverId)
        return;
    // Patched even when no person is shown, so a success state built later starts with the new
    // user data.
    for (std::optional<QList<Item>> *kept : {&_movies, &_series, &_episodes})
        if (*kept)
            applyUserData(**kept, itemId, userData);
    const auto *shown = std::get_if<PeopleSuccessState>(&state());
    if (!shown)
        return;
    // The change is made on a copy and handed to emitState even when no id matched.
    PeopleSuccessState next = *shown;
    if (next.item.id == itemId)
        next.item = next.item.copyWith(std::nullopt, userData);
    for (std::optional<QList<Item>> *list : {&next.movies, &next.series, &next.episodes})
        if (*list)
            applyUserData(**list, itemId, userData);
    emitState(std::move(next));
}
