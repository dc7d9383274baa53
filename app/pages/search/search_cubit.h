#pragma once
// SearchCubit: the search of one or several servers at once, one entry per server.
//
// Every server is asked in its own request (all started together, 50 items a page, sorted by
// name); answers arrive in any order and each fills only its own entry, found afresh by server id
// when it comes. The HTTP stack cannot cancel a request, so searches are numbered: a new keyword
// or type set (or the cleared text) moves the number on, and every answer of an older number,
// first pages and further pages alike, is dropped when it arrives. The same search again (same
// keyword and types) keeps the running requests and only re-runs the given servers: their entries
// are removed and appended again at the end, loading.
//
//     cubit.search({a, b}, filter, includeMediaSources, "dune");   // one request per server
//     cubit.loadMore(a, filter, includeMediaSources, "dune", 50);  // the page after 50 items of a
//     cubit.state().results                                        // entries in the order added

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

#include "common/state/cubit.h"
#include "models/local/emby_server.h"
#include "models/local/item_type.h"
#include "models/local/sort_by.h"
#include "models/remote/item_list.h"
#include "models/remote/user_data.h"

// The first page of a server's entry.
enum class SearchStatus { loading,
                          success,
                          failure };
// The further pages of a server's entry.
enum class SearchLoadMoreStatus { idle,
                                  loading,
                                  success,
                                  failure };

// One server's results: every item loaded so far, first page then further pages in order.
struct SearchResult
{
    EmbyServer server;
    SearchStatus status = SearchStatus::loading;
    QList<Item> data;
    SearchLoadMoreStatus loadMoreStatus = SearchLoadMoreStatus::idle;
    // Items of the last page that arrived (first or further): a full page suggests more to come.
    int lastPageSize = 0;

    bool operator==(const SearchResult &other) const = default;
};

struct SearchState
{
    // The keyword of the results shown; empty before a search or after the text was cleared.
    QString keyword;
    // The type toggles of that search (seven flags in toggle order); empty after clearing.
    QList<bool> filter;
    // One entry per searched server, in the order they were added; no server twice.
    QList<SearchResult> results;

    // The entry of a server; null when it has none.
    const SearchResult *resultOf(qint64 serverId) const;

    bool operator==(const SearchState &other) const = default;
};

class SearchCubit : public Cubit<SearchState>
{
    Q_OBJECT

public:
    static constexpr int typeCount = 7;
    static constexpr int pageSize = 50;

    // How a page is asked for (Repository::search by default; tests hand their own).
    using Searcher = std::function<QCoro::Task<ItemList>(EmbyServer server, QList<ItemType> itemTypes,
                                                         bool includeMediaSources, QString searchTerm,
                                                         QList<SortBy> sortBy, int startIndex)>;

    explicit SearchCubit(Searcher searcher = {}, QObject *parent = nullptr);

    // Searches `keyword` on `servers` (see the file comment); the empty keyword clears everything
    // at once and asks nothing.
    void search(const QList<EmbyServer> &servers, const QList<bool> &filter, bool includeMediaSources,
                const QString &keyword);
    // Appends the page that starts at `startIndex` to the entry of `server`. A failure changes only
    // the entry's load-more status.
    void loadMore(const EmbyServer &server, const QList<bool> &filter, bool includeMediaSources,
                  const QString &keyword, int startIndex);
    // A favourite or played change: replaces the user data of that item in the `success` entries
    // of that server (entries still loading or failed are left alone).
    void updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData);
    // A server that no longer exists: its entry goes, and its answers still under way find none.
    void removeServer(qint64 serverId);

    // The item types of the toggles that are on, in toggle order.
    static QList<ItemType> parseIncludeItemTypes(const QList<bool> &filter);
    // The term sent: a one-character keyword gets "." appended; otherwise untouched (not trimmed).
    static QString searchTerm(const QString &keyword);

protected:
    // The screen went: its searches under way are given up.
    void onClose() override;

private:
    // Every request started so far is dropped when it answers.
    void _cancelSearchTask() { ++_generation; }
    QCoro::Task<void> _request(EmbyServer server, QList<ItemType> types, bool includeMediaSources, QString term,
                               int startIndex, quint64 generation);
    // Replaces the entry of `serverId` with what `change` makes of it; nothing when it has none.
    void _updateEntry(qint64 serverId, const std::function<void(SearchResult &)> &change);

    Searcher _searcher;
    quint64 _generation = 0;
};
