/*
 * Loads the series page in independent parts, the series item and four lists, that run side by
 * side and may finish in any order. A list goes through `_setList`, which keeps it in a member
 * and, once the series is shown, also puts it into a new success state. `_getItemInfo` builds the
 * first success state from the item and the lists kept so far, so lists that arrive early wait
 * unseen. A failed list is silent; only the item's failure can lead to the failure state or a
 * toast. While the series is shown, user data changes go to the shown and the kept lists alike.
 */
#include "pages/series/series_cubit.h"
#include "common/state/holder_guard.h"

#include "common/network/cache_miss.h"
#include "common/network/error_toast.h"
#include "common/network/repository.h"
#include "common/network/request_cancel.h"
#include "common/state/await_all.h"
#include "models/local/item_type.h"

#include <QPointer>

#include <exception>
#include <vector>

namespace {

// Takes the optional itself, so a list that has not loaded stays unset and does not turn into an
// empty one.
void replaceSeriesUserData(std::optional<QList<Item>> &items, const QString &itemId, const UserData &userData)
{
    if (!items)
        return;
    for (Item &item : *items)
        if (item.id == itemId)
            item = item.copyWith(std::nullopt, userData);
}

}   // namespace

SeriesCubit::SeriesCubit(EmbyServer server, QObject *parent)
    : Cubit<SeriesState>(SeriesIdleState{}, parent), _server(std::move(server))
{
}

QCoro::Task<void> SeriesCubit::getDataFromCache(QString seriesId)
{
    // Every part deals with its own failures: the group never throws.
    std::vector<QCoro::Task<void>> loads;
    // Each part gets its own copy of the id. A coroutine keeps its by-value parameters in its
    // frame, so the id outlives the part's waits.
    loads.push_back(_getItemInfo(CacheMode::cacheOnly, seriesId));
    loads.push_back(_getSeasons(CacheMode::cacheOnly, seriesId));
    loads.push_back(_getSimilar(CacheMode::cacheOnly, seriesId));
    loads.push_back(_getBoxSets(CacheMode::cacheOnly, seriesId));
    loads.push_back(_getNextUp(CacheMode::cacheOnly, seriesId));
    QCoro::Task<void> all = awaitAll(std::move(loads));
    co_await std::move(all);
}

QCoro::Task<void> SeriesCubit::getData(QString seriesId)
{
    std::vector<QCoro::Task<void>> loads;
    // QCoro tasks run at once up to their first wait, so with the item's part in front the loading
    // state is out before the lists are asked for.
    loads.push_back(_getItemInfo(CacheMode::networkOnlyAndUpdate, seriesId));
    loads.push_back(_getSeasons(CacheMode::networkOnlyAndUpdate, seriesId));
    loads.push_back(_getSimilar(CacheMode::networkOnlyAndUpdate, seriesId));
    loads.push_back(_getBoxSets(CacheMode::networkOnlyAndUpdate, seriesId));
    loads.push_back(_getNextUp(CacheMode::networkOnlyAndUpdate, seriesId));
    QCoro::Task<void> all = awaitAll(std::move(loads));
    co_await std::move(all);
}

QCoro::Task<void> SeriesCubit::refreshData(QString seriesId)
{
    // Similar series and collections hardly change while the user is away.
    std::vector<QCoro::Task<void>> loads;
    // The two lists not asked for here stay in `_similar` and `_boxSets`, and the state that
    // `_getItemInfo` builds from the members still carries them.
    loads.push_back(_getItemInfo(CacheMode::networkOnlyAndUpdate, seriesId));
    loads.push_back(_getSeasons(CacheMode::networkOnlyAndUpdate, seriesId));
    loads.push_back(_getNextUp(CacheMode::networkOnlyAndUpdate, seriesId));
    QCoro::Task<void> all = awaitAll(std::move(loads));
    co_await std::move(all);
}

QCoro::Task<void> SeriesCubit::_getItemInfo(CacheMode mode, QString seriesId)
{
    const ObjectGuard self(this);
    // A refresh over a shown series works behind the page: the old content stays until the new
    // item replaces it. A cache load never shows loading, so a miss leaves no spinner behind.
    if (mode != CacheMode::cacheOnly && !std::holds_alternative<SeriesSuccessState>(state()))
        emitState(SeriesLoadingState{});
    std::exception_ptr error;
    Item series;
    try {
        QCoro::Task<Item> asking =
            requests()->own([&] { return Repository::getItemInfo(_server, mode, std::move(seriesId)); });
        series = co_await std::move(asking);
    } catch (...) {
        // Only kept here and dealt with below, once it is known that the cubit still exists and is
        // open.
        error = std::current_exception();
    }
    if (!self || self->isClosed())
        co_return;
    if (error) {
        // Any failure of a cache load ends quietly, and so does a cache miss in the other mode.
        if (mode == CacheMode::cacheOnly || isResponseCacheMiss(error))
            co_return;
        // With a series on the page only the toast tells of the failure, and the shown content
        // stays.
        if (!std::holds_alternative<SeriesSuccessState>(self->state()))
            self->emitState(SeriesFailureState{});
        ErrorExtension::toast(error);
        co_return;
    }
    // The lists are read now, not when the request went out. If the seasons came during the wait
    // and the similar series did not, this state has the seasons, and `_setList` adds the similar
    // ones later.
    self->emitState(SeriesSuccessState{std::move(series), self->_seasons, self->_similar, self->_boxSets,
                                       self->_nextUp});
}

QCoro::Task<void> SeriesCubit::_getSeasons(CacheMode mode, QString seriesId)
{
    const ObjectGuard self(this);
    QList<Item> items;
    try {
        QCoro::Task<ItemList> asking =
            requests()->own([&] { return Repository::getSeasons(_server, mode, std::move(seriesId)); });
        items = (co_await std::move(asking)).items;
    } catch (...) {
        co_return;   // the section keeps what it had
    }
    // Only the cubit's existence needs checking here, as `_setList` itself returns when the cubit
    // is closed.
    if (self)
        self->_setList(List::seasons, std::move(items));
}

QCoro::Task<void> SeriesCubit::_getSimilar(CacheMode mode, QString seriesId)
{
    const ObjectGuard self(this);
    QList<Item> items;
    try {
        QCoro::Task<ItemList> asking =
            requests()->own([&] { return Repository::getSimilar(_server, mode, std::move(seriesId)); });
        items = (co_await std::move(asking)).items;
    } catch (...) {
        // `_similar` is left as it was: unset on a first load, the earlier list after that.
        co_return;
    }
    if (self)
        self->_setList(List::similar, std::move(items));
}

QCoro::Task<void> SeriesCubit::_getBoxSets(CacheMode mode, QString seriesId)
{
    const ObjectGuard self(this);
    QList<Item> items;
    try {
        // The collections come from the general item list, narrowed to box sets and to this series
        // through `listItemIds`.
        ItemListQuery query;
        query.includeItemTypes = QList<ItemType>{ItemType::boxSet};
        query.listItemIds = QStringList{seriesId};
        QCoro::Task<ItemList> asking = requests()->own(
            [&] { return Repository::getItemList(_server, mode, boxSetLimit, 0, std::move(query)); });
        items = (co_await std::move(asking)).items;
    } catch (...) {
        co_return;
    }
    if (self)
        self->_setList(List::boxSets, std::move(items));
}

// Makes one request or two in a row: the next-up list, then, only if that succeeds and is empty,
// the episodes of the series. Both use the same `mode`, so a cache load stays a cache load in the
// second step.
QCoro::Task<void> SeriesCubit::_getNextUp(CacheMode mode, QString seriesId)
{
    const ObjectGuard self(this);
    QList<Item> items;
    try {
        // `seriesId` is passed on without a move because the fallback below needs it again.
        QCoro::Task<ItemList> asking =
            requests()->own([&] { return Repository::getNextUp(_server, mode, std::nullopt, seriesId); });
        items = (co_await std::move(asking)).items;
    } catch (...) {
        co_return;   // no fallback after a failed next-up request
    }
    // Checked between the two requests, so that a cubit closed or destroyed during the first does
    // not begin the second.
    if (!self || self->isClosed())
        co_return;
    if (items.isEmpty()) {
        // Nothing started yet (or everything watched): the series from its first episode.
        try {
            QCoro::Task<ItemList> asking = self->requests()->own(
                [&] { return Repository::getEpisodes(self->_server, mode, seriesId, std::nullopt, nextUpLimit); });
            items = (co_await std::move(asking)).items;
        } catch (...) {
            // Leaves without storing the empty next-up answer, so the section keeps its earlier
            // list.
            co_return;
        }
    }
    if (self)
        self->_setList(List::nextUp, std::move(items));
}

// Writes one list to two places: the member, which later states are built from, and the state on
// the page if it shows the series. Both switches need a case for each value of `List`; one missing
// from the first would lose the list at the next item load, one missing from the second would keep
// it off the page until then.
void SeriesCubit::_setList(List list, QList<Item> items)
{
    if (isClosed())
        return;
    switch (list) {
    case List::seasons:
        // Copied, not moved, in this switch, because the second one still needs `items` for the
        // state.
        _seasons = items;
        break;
    case List::similar:
        _similar = items;
        break;
    case List::boxSets:
        _boxSets = items;
        break;
    case List::nextUp:
        _nextUp = items;
        break;
    }
    const auto *shown = std::get_if<SeriesSuccessState>(&state());
    // Keeping the list is enough for now: `_getItemInfo` takes it up when the series arrives.
    if (!shown)
        return;
    // Starting from a copy of the shown state leaves the item and the other three lists as they
    // are.
    SeriesSuccessState next = *shown;
    switch (list) {
    case List::seasons:
        next.seasons = std::move(items);
        break;
    case List::similar:
        next.similar = std::move(items);
        break;
    case List::boxSets:
        next.boxSets = std::move(items);
        break;
    case List::nextUp:
        next.nextUp = std::move(items);
        break;
    }
    emitState(std::move(next));
}

void SeriesCubit::updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData)
{
    // A server without an id is unequal to every number and returns here.
    if (_server.id() != serverId)
        return;
    const auto *shown = std::get_if<SeriesSuccessState>(&state());
    if (!shown)
        return;
    SeriesSuccessState next = *shown;
    if (next.itemInfo.id == itemId)
        next.itemInfo = next.itemInfo.copyWith(std::nullopt, userData);
    // The same id may sit in more than one list, so none is skipped after a match.
    replaceSeriesUserData(next.seasons, itemId, userData);
    replaceSeriesUserData(next.similar, itemId, userData);
    replaceSeriesUserData(next.boxSets, itemId, userData);
    replaceSeriesUserData(next.nextUp, itemId, userData);
    // The kept lists are separate values and do not follow the edits above. Left alone, they would
    // bring the old user data back when `_getItemInfo` next builds a state.
    replaceSeriesUserData(_seasons, itemId, userData);
    replaceSeriesUserData(_similar, itemId, userData);
    replaceSeriesUserData(_boxSets, itemId, userData);
    replaceSeriesUserData(_nextUp, itemId, userData);
    // One emit after all the edits, so listeners never see the item changed and a list not yet.
    emitState(std::move(next));
}
