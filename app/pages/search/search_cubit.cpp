/*
 * Runs one keyword search against several servers and gathers the answers in a shared SearchState.
 * search writes loading entries first and then starts a _request for the given servers; loadMore
 * marks an existing entry and starts the same coroutine with a start index. Answers return through
 * _updateEntry, which copies the state, changes one entry and emits the copy. _generation links
 * the two halves: a request carries the number it was started with, and its answer is dropped when
 * the number has moved on meanwhile.
 */
#include "pages/search/search_cubit.h"
#include "common/state/holder_guard.h"

#include "common/network/repository.h"
#include "common/network/request_cancel.h"

#include <QPointer>

namespace {

// The type each toggle adds, in toggle order.
constexpr ItemType kToggleTypes[SearchCubit::typeCount] = {
    ItemType::movie,
    ItemType::series,
    ItemType::episode,
    ItemType::video,
    ItemType::tvChannel,
    ItemType::boxSet,
    ItemType::person,
};

// A server without an id counts as -1, so two such servers would share one entry.
qint64 idOf(const EmbyServer &server)
{
    return server.id().value_or(-1);
}

}   // namespace

const SearchResult *SearchState::resultOf(qint64 serverId) const
{
    for (const SearchResult &result : results) {
        if (idOf(result.server) == serverId)
            return &result;
    }
    return nullptr;
}

SearchCubit::SearchCubit(Searcher searcher, QObject *parent)
    : Cubit<SearchState>(SearchState{}, parent), _searcher(std::move(searcher))
{
    if (!_searcher)
        _searcher = &Repository::search;
}

// Moves the number on as _cancelSearchTask does, so requests still under way fail the generation
// check in _request.
void SearchCubit::onClose()
{
    ++_generation;
}

QList<ItemType> SearchCubit::parseIncludeItemTypes(const QList<bool> &filter)
{
    QList<ItemType> types;
    // Both bounds matter: a shorter filter leaves the remaining toggles off, and flags past
    // typeCount are ignored. {true, false, true} gives movie and episode.
    for (int i = 0; i < typeCount && i < filter.size(); ++i) {
        if (filter[i])
            types << kToggleTypes[i];
    }
    return types;
}

QString SearchCubit::searchTerm(const QString &keyword)
{
    return keyword.size() == 1 ? keyword + QLatin1Char('.') : keyword;
}

void SearchCubit::search(const QList<EmbyServer> &servers, const QList<bool> &filter, bool includeMediaSources,
                         const QString &keyword)
{
    if (isClosed())
        return;
    if (keyword.isEmpty()) {
        _cancelSearchTask();
        emitState(SearchState{});
        return;
    }
    SearchState next = state();
    if (keyword == next.keyword && filter == next.filter) {
        // The same search again: the given servers start over at the end; running requests stay.
        for (const EmbyServer &server : servers)
            next.results.removeIf([&](const SearchResult &result) { return idOf(result.server) == idOf(server); });
    } else {
        _cancelSearchTask();
        next = SearchState{keyword, filter, {}};
    }
    // The lookup keeps one entry per server id: a server whose entry survived, or that is listed
    // twice, is not appended again.
    for (const EmbyServer &server : servers) {
        if (!next.resultOf(idOf(server)))
            next.results << SearchResult{server};
    }
    // The entries have to be in the state before the requests start, because an answer looks its
    // entry up by id and is lost when there is none.
    emitState(std::move(next), true);

    const QList<ItemType> types = parseIncludeItemTypes(filter);
    const QString term = searchTerm(keyword);
    for (const EmbyServer &server : servers)
        _request(server, types, includeMediaSources, term, 0, _generation);
}

void SearchCubit::loadMore(const EmbyServer &server, const QList<bool> &filter, bool includeMediaSources,
                           const QString &keyword, int startIndex)
{
    // A further page needs an entry to append to, so a server that was not searched, or was
    // removed, is not asked.
    if (isClosed() || !state().resultOf(idOf(server)))
        return;
    _updateEntry(idOf(server), [](SearchResult &entry) { entry.loadMoreStatus = SearchLoadMoreStatus::loading; });
    _request(server, parseIncludeItemTypes(filter), includeMediaSources, searchTerm(keyword), startIndex, _generation);
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references to the caller's lists could dangle after the co_await.
QCoro::Task<void> SearchCubit::_request(EmbyServer server, QList<ItemType> types, bool includeMediaSources,
                                        QString term, int startIndex, quint64 generation)
{
    // The cubit may be destroyed while the request is under way, so after the co_await members are
    // reached through this guard, which is tested first.
    const ObjectGuard self(this);
    const qint64 serverId = idOf(server);
    ItemList page;
    bool ok = false;
    // Callers discard the returned task, so an exception of any type ends here as ok = false and
    // shows up as a failure status in the entry.
    try {
        auto pending = requests()->own(
            [&] { return _searcher(server, types, includeMediaSources, term, {SortBy::sortName}, startIndex); });
        page = co_await std::move(pending);
        ok = true;
    } catch (...) {
        ok = false;
    }
    // A newer search (or the page's end) took over: this answer belongs to nothing shown.
    if (!self || self->isClosed() || self->_generation != generation)
        co_return;
    // The start index alone decides between replacing and appending. With 50 items held, a page of
    // 20 from index 50 makes 70 items and a lastPageSize of 20. A failed page leaves the items and
    // lastPageSize as they were.
    const bool firstPage = startIndex == 0;
    self->_updateEntry(serverId, [&](SearchResult &entry) {
        if (firstPage) {
            if (ok) {
                entry.status = SearchStatus::success;
                entry.data = page.items;
                entry.lastPageSize = int(page.items.size());
            } else {
                entry.status = SearchStatus::failure;
            }
        } else if (ok) {
            entry.data << page.items;
            entry.loadMoreStatus = SearchLoadMoreStatus::success;
            entry.lastPageSize = int(page.items.size());
        } else {
            entry.loadMoreStatus = SearchLoadMoreStatus::failure;
        }
    });
}

// Changes a copy, so the current state stays as it is until the emit. It can stop at the first
// match because search keeps the ids unique.
void SearchCubit::_updateEntry(qint64 serverId, const std::function<void(SearchResult &)> &change)
{
    SearchState next = state();
    for (SearchResult &entry : next.results) {
        if (idOf(entry.server) == serverId) {
            change(entry);
            emitState(std::move(next), true);
            return;
        }
    }
}

void SearchCubit::updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData)
{
    SearchState next = state();
    bool changed = false;
    for (SearchResult &entry : next.results) {
        if (idOf(entry.server) != serverId || entry.status != SearchStatus::success)
            continue;
        // The search goes on after a match, so an item held twice, for instance through
        // overlapping pages, is updated in both places.
        for (Item &item : entry.data) {
            if (item.id == itemId) {
                item = item.copyWith(std::nullopt, userData);
                changed = true;
            }
        }
    }
    if (changed)
        emitState(std::move(next), true);
}

// The number stays, so requests to the other servers still count; a late answer of this server
// finds no entry in _updateEntry.
void SearchCubit::removeServer(qint64 serverId)
{
    SearchState next = state();
    if (next.results.removeIf([&](const SearchResult &result) { return idOf(result.server) == serverId; }) > 0)
        emitState(std::move(next), true);
}
