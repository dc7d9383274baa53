/*
 * Connects the search page to the cubit. Text, toggles and tab changes end in search, which asks
 * the servers of the selected tab; changed results are spread by _showResults over the per-server
 * objects and then the sections of the "All" tab. _embyServerList and _results run in parallel:
 * index i in both is tab i + 1, so entries must be added and removed in step. Selecting a tab
 * starts a search only where entries are missing. A shrinking server list takes tabs, results and
 * cubit entries away together.
 */
#include "pages/search/search_screen_holder.h"

#include "common/global/app_config_cubit.h"
#include "common/state/emby_server_cubit.h"

#include <QSet>

#include <algorithm>

namespace {

// The toggles' label keys, in toggle order (SearchCubit::parseIncludeItemTypes gives their types).
constexpr const char *kToggleKeys[SearchCubit::typeCount] = {
    "movies",
    "series",
    "episodes",
    "video",
    "channel",
    "boxSets",
    "castAndCrew",
};

// Read anew for each search and further page, so a changed setting applies from the next request
// on. Without settings the answer is true.
bool includeMediaSources()
{
    AppConfigCubit *settings = AppConfigCubit::instance();
    return settings ? settings->state().searchIncludeMediaSources : true;
}

qint64 serverIdOf(const EmbyServer &server)
{
    return server.id().value_or(-1);
}

}   // namespace

// The empty searcher makes SearchCubit fall back to Repository::search.
SearchScreenHolder::SearchScreenHolder(QObject *parent)
    : SearchScreenHolder(&EmbyServerCubit::instance(), {}, parent)
{
}

SearchScreenHolder::SearchScreenHolder(EmbyServerCubit *servers, SearchCubit::Searcher searcher, QObject *parent)
    : PageHolder({.returnPath = QStringLiteral("/search"), .serverOptional = true}, parent), _servers(servers),
      _cubit(new SearchCubit(std::move(searcher), this)), _sections(new FederatedSearchSections(this))
{
    // Starting a running timer restarts it, so while typing goes on only the last text is
    // searched.
    _debounce.setSingleShot(true);
    connect(&_debounce, &QTimer::timeout, this, &SearchScreenHolder::_debounced);
    if (_servers)
        connect(_servers, &CubitBase::stateChanged, this, &SearchScreenHolder::_onServerList);
}

void SearchScreenHolder::opened()
{
    // Settings are read once, without listening.
    _current = server();
    AppConfigCubit *settings = AppConfigCubit::instance();
    // Without a current server there is no tab of its own to start on, so the setting counts only
    // when there is one.
    _federated = !_current || !settings || settings->state().enableFederatedSearch;
    // Every configured server, the current one first; the others keep their order.
    if (_servers && _servers->state().servers)
        _embyServerList = *_servers->state().servers;
    if (_current) {
        for (int i = 0; i < _embyServerList.size(); ++i) {
            if (serverIdOf(_embyServerList[i]) == serverIdOf(*_current)) {
                _embyServerList.move(i, 0);
                break;
            }
        }
    }
    // Built after the current server was moved to the front, so the results take the same order as
    // the list.
    for (const EmbyServer &server : std::as_const(_embyServerList)) {
        auto *result = new SearchServerResult(server, this);
        connect(result, &SearchServerResult::loadMoreRequested, this, &SearchScreenHolder::_onLoadMore);
        _results << result;
    }
    _index = _federated ? 0 : _tabOfCurrent();
    emit serverListChanged();
    emit tabsChanged();
}

QCoro::Task<void> SearchScreenHolder::loadFromNetwork()
{
    // A text that passed the debounce before the page opened was refused by search but kept in
    // _lastText, while the cubit's keyword is still empty. It is searched here; later calls repeat
    // the cubit's keyword.
    const QString text = keyword().isEmpty() ? _lastText : keyword();
    if (!text.isEmpty())
        search(text);
    co_return;
}

// Falls back to 1, the first server's tab, when there is no current server or the list does not
// contain it.
int SearchScreenHolder::_tabOfCurrent() const
{
    if (_current) {
        for (int i = 0; i < _embyServerList.size(); ++i) {
            if (serverIdOf(_embyServerList[i]) == serverIdOf(*_current))
                return i + 1;
        }
    }
    return 1;
}

QList<QObject *> SearchScreenHolder::serverResultObjects() const
{
    QList<QObject *> objects;
    for (SearchServerResult *result : _results)
        objects << result;
    return objects;
}

SearchServerResult *SearchScreenHolder::currentResult() const
{
    return _index >= 1 && _index <= _results.size() ? _results[_index - 1] : nullptr;
}

// Sections come before loading, so the first server with items shows while others are still under
// way. Failed servers do not count as loading: when all of them failed, the text is "empty".
QString SearchScreenHolder::federatedStatus() const
{
    const SearchState &state = _cubit->state();
    if (state.results.isEmpty())
        return QStringLiteral("none");
    if (_sections->count() > 0)
        return QStringLiteral("sections");
    const bool loading = std::any_of(state.results.begin(), state.results.end(),
                                     [](const SearchResult &r) { return r.status == SearchStatus::loading; });
    return loading ? QStringLiteral("loading") : QStringLiteral("empty");
}

QList<bool> SearchScreenHolder::filterList() const
{
    return _filter;
}

QStringList SearchScreenHolder::filterLabelKeys() const
{
    QStringList keys;
    for (const char *key : kToggleKeys)
        keys << QString::fromLatin1(key);
    return keys;
}

void SearchScreenHolder::textChanged(const QString &text, int delayMs)
{
    _pendingText = text;
    // Even the empty text goes through the timer; with 0 ms it is handled when control returns to
    // the event loop.
    _debounce.start(text.isEmpty() ? 0 : delayMs);
}

void SearchScreenHolder::_debounced()
{
    // Typing "dune", then "dunes" and back to "dune" within the delay searches nothing new.
    // Clearing stores the empty text, so the same word typed afterwards is searched again.
    if (_pendingText == _lastText)
        return;
    _lastText = _pendingText;
    search(_pendingText);
}

QList<EmbyServer> SearchScreenHolder::_serversOfTab(int index) const
{
    if (index == 0)
        return _embyServerList;
    if (index >= 1 && index <= _embyServerList.size())
        return {_embyServerList[index - 1]};
    return {};
}

void SearchScreenHolder::search(const QString &keyword)
{
    if (!isOpen())
        return;   // searched once the page is open
    _cubit->search(_serversOfTab(_index), _filter, includeMediaSources(), keyword);
}

void SearchScreenHolder::setFilterFlag(int index, bool on)
{
    if (index < 0 || index >= typeCount || _filter[index] == on)
        return;
    // The change is tried on a copy, so a refused one leaves _filter untouched. From the initial
    // flags, movies can be turned off, but series then stays on as the last.
    QList<bool> next = _filter;
    next[index] = on;
    if (!next.contains(true))
        return;   // the last type on stays on
    _filter = next;
    emit filterChanged();
    search(keyword());
}

void SearchScreenHolder::selectTab(int index)
{
    if (index < 0 || index > _results.size() || (!_federated && index == 0))
        return;
    if (_index != index) {
        _index = index;
        emit tabsChanged();
    }
    // Runs even when the tab was already selected, so selecting it again can still fill in a
    // missing entry.
    _tabChanged();
}

void SearchScreenHolder::_tabChanged()
{
    const SearchState &state = _cubit->state();
    if (state.keyword.isEmpty())
        return;
    if (_index >= 1) {
        // An entry that is loading or failed counts as present, so returning to the tab does not
        // ask that server again.
        if (_index <= _embyServerList.size() && !state.resultOf(serverIdOf(_embyServerList[_index - 1])))
            search(state.keyword);
        return;
    }
    // Comparing sizes is enough because the cubit keeps one entry per server. With three servers
    // and one searched on its own tab, 1 differs from 3 and all three are asked, the first one
    // again.
    if (state.results.size() != _embyServerList.size())
        search(state.keyword);
}

void SearchScreenHolder::setFederated(bool on)
{
    if (!_current)
        return;   // without a current server the page is federated only
    _federated = on;
    if (AppConfigCubit *settings = AppConfigCubit::instance())
        settings->update({.enableFederatedSearch = on});
    // _tabOfCurrent looks the tab up by id, since deleted servers may have shifted the positions.
    // The new tab is set before _tabChanged, which searches by it.
    _index = on ? 0 : _tabOfCurrent();
    emit tabsChanged();
    _tabChanged();
}

std::optional<Item> SearchScreenHolder::showState()
{
    _showResults();
    return std::nullopt;
}

void SearchScreenHolder::_showResults()
{
    const SearchState &state = _cubit->state();
    QList<FederatedSearchSections::Section> shown;
    // All results are updated first, because hasItems below reads the status and the rows that
    // apply sets.
    for (SearchServerResult *result : std::as_const(_results))
        result->apply(state.resultOf(result->serverId()));
    // The outer loop follows the entries, so sections keep the search order while i + 1 gives the
    // tab. Entries of tabs 3 and 1, in that order, give sections with tabs 3 and 1.
    for (const SearchResult &entry : state.results) {
        for (int i = 0; i < _results.size(); ++i) {
            if (_results[i]->serverId() == serverIdOf(entry.server) && _results[i]->hasItems())
                shown << FederatedSearchSections::Section{_results[i], i + 1};
        }
    }
    // federatedStatus asks for the section count, so the sections are in place before
    // resultsChanged makes QML read it.
    _sections->setSections(shown);
    emit resultsChanged();
}

void SearchScreenHolder::_onServerList()
{
    if (!_servers || !_servers->state().servers)
        return;
    QSet<qint64> present;
    for (const EmbyServer &server : *_servers->state().servers)
        present.insert(serverIdOf(server));
    QList<SearchServerResult *> gone;
    // Going backwards keeps the positions still to be checked valid while both lists shrink.
    for (int i = int(_embyServerList.size()) - 1; i >= 0; --i) {
        if (present.contains(serverIdOf(_embyServerList[i])))
            continue;
        const int tab = i + 1;
        // Keeps the selection on the same server: with tab 3 selected, removing tab 2 makes it tab
        // 2, while removing tab 4 changes nothing.
        if (_index == tab)
            _index = 0;
        else if (_index > tab)
            --_index;
        _embyServerList.removeAt(i);
        gone << _results.takeAt(i);
    }
    // Reached without a deletion when a server was added or edited; the page keeps its copied list
    // in that case.
    if (gone.isEmpty())
        return;
    if (_current && !present.contains(serverIdOf(*_current))) {
        // The current server itself went: the page goes on as one without a current server.
        _current.reset();
        _federated = true;
        _index = 0;
    }
    // By now both lists have lost the servers, so a state change emitted from here already meets
    // the new tab numbers.
    for (SearchServerResult *result : gone)
        _cubit->removeServer(result->serverId());
    _showResults();   // sections renumbered even when no entry went
    emit serverListChanged();
    emit tabsChanged();
    // Deleted later, from the event loop, so that the signals above can first lead bindings away
    // from these objects.
    for (SearchServerResult *result : gone)
        result->deleteLater();
}

void SearchScreenHolder::_onLoadMore(qint64 serverId)
{
    const SearchState &state = _cubit->state();
    const SearchResult *entry = state.resultOf(serverId);
    if (!entry)
        return;
    // Keyword and filter come from the state shown, not from the toggles, so the page continues
    // the same search. The start index is the number of items held: with 50 loaded, the next page
    // starts at 50.
    _cubit->loadMore(entry->server, state.filter, includeMediaSources(), state.keyword, int(entry->data.size()));
}

void SearchScreenHolder::updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData)
{
    _cubit->updateItemIfNeed(serverId, itemId, userData);
}
