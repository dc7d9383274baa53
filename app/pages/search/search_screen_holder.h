#pragma once
// SearchScreenHolder: the search page. It takes the shell's search text (textChanged, debounced:
// 500 ms while typing, at once when cleared; a text equal to the last one searched is skipped), the
// seven item-type toggles (movies and series on at start; the last one on cannot be turned off) and
// searches either the current server alone or every server at once ("federated").
//
// The server list is copied once when the page opens (the current server first) and gives the tabs:
// tab 0 is "All", tab n the n-th server. A search runs on the servers of the selected tab (one
// request each, through SearchCubit, which drops the answers of older searches); a server's tab
// searches only while the server has no entry, "All" re-runs every server while one is missing.
// Federated search starts on without a current server or with the setting enableFederatedSearch;
// the toggle stores the setting and selects "All" or the current server's tab.
//
// A server deleted while the page is open loses its tab and its entry at once (its covers would act
// on a server that no longer exists); a page whose current server was deleted goes on as a page
// without one.
//
// On the page base: opening (the route page's server, else the shell's, else none), closing, the
// error view's retry (the search shown, again), the return watcher (coming back keeps the results
// as they are) and the favourite and played changes made anywhere come from PageHolder; the query
// and the results are the page's own. The page shows its content once open; each tab shows its own
// loading, empty and error views.
//
//     QML:  PageScaffold { holder: SearchScreenHolder { } }
//           holder.textChanged(homeState.searchText)
//           holder.federated / setFederated(on); holder.tabIndex / selectTab(n)
//           holder.serverResults[n - 1] (SearchServerResult), holder.sections (the "All" tab)
//           holder.filter[i] / holder.setFilterFlag(i, on)

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "pages/components/page_holder.h"
#include "common/state/emby_server_cubit.h"
#include "models/local/emby_server.h"
#include "pages/search/search_cubit.h"
#include "pages/search/search_results.h"

class SearchScreenHolder : public PageHolder
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasCurrentServer READ hasCurrentServer NOTIFY tabsChanged)
    Q_PROPERTY(bool federated READ isFederated NOTIFY tabsChanged)
    Q_PROPERTY(int tabIndex READ tabIndex NOTIFY tabsChanged)
    Q_PROPERTY(QList<QObject *> serverResults READ serverResultObjects NOTIFY serverListChanged)
    // The list shown when the selected tab is a server's (null on "All").
    Q_PROPERTY(SearchServerResult *currentResult READ currentResult NOTIFY tabsChanged)
    Q_PROPERTY(FederatedSearchSections *sections READ sections CONSTANT)
    // The "All" tab: "none" (nothing searched) | "loading" | "empty" | "sections"
    Q_PROPERTY(QString federatedStatus READ federatedStatus NOTIFY resultsChanged)
    Q_PROPERTY(QString keyword READ keyword NOTIFY resultsChanged)
    Q_PROPERTY(QList<bool> filter READ filterList NOTIFY filterChanged)
    Q_PROPERTY(QStringList filterLabelKeys READ filterLabelKeys CONSTANT)

public:
    static constexpr int typeCount = SearchCubit::typeCount;
    static constexpr int debounceMs = 500;

    // With the application's server list holder and the server API.
    explicit SearchScreenHolder(QObject *parent = nullptr);
    // `servers`: the server list holder to copy and follow; `searcher`: how a page is asked for
    // (none: the server API).
    SearchScreenHolder(EmbyServerCubit *servers, SearchCubit::Searcher searcher, QObject *parent = nullptr);

    bool hasCurrentServer() const { return _current.has_value(); }
    bool isFederated() const { return _federated; }
    int tabIndex() const { return _index; }
    QList<QObject *> serverResultObjects() const;
    const QList<SearchServerResult *> &serverResults() const { return _results; }
    SearchServerResult *currentResult() const;
    FederatedSearchSections *sections() const { return _sections; }
    QString federatedStatus() const;
    QString keyword() const { return _cubit->state().keyword; }
    QList<bool> filterList() const;
    QStringList filterLabelKeys() const;
    SearchCubit *cubit() const { return _cubit; }

    // The shell's text changed: restarts the debounce (`delayMs`, 0 for an empty text).
    Q_INVOKABLE void textChanged(const QString &text, int delayMs = debounceMs);
    // Searches `keyword` on the servers of the selected tab with the current toggles; the empty text
    // clears the results at once.
    Q_INVOKABLE void search(const QString &keyword);
    // Turns a type toggle on or off and searches again; turning off the last one changes nothing.
    Q_INVOKABLE void setFilterFlag(int index, bool on);
    // Selects tab n (0: "All") and searches what it misses.
    Q_INVOKABLE void selectTab(int index);
    // The federated toggle: stores the setting and selects "All" or the current server's tab.
    Q_INVOKABLE void setFederated(bool on);

signals:
    void tabsChanged();
    // The page's servers changed (set up, or a server deleted).
    void serverListChanged();
    void resultsChanged();
    void filterChanged();

protected:
    // The route has no argument; whatever is handed over is not used.
    bool acceptsArgument(const QVariant &) const override { return true; }
    // The search asks the servers of each search: one state holder, with or without a current server.
    CubitBase *createCubit(const EmbyServer &, const QVariant &) override { return _cubit; }
    CubitBase *createCubitWithoutServer(const QVariant &) override { return _cubit; }
    // Sets the page up: the current server (none: federated only), the federated setting, the tabs.
    void opened() override;
    // Nothing cached.
    QCoro::Task<void> loadFromCache() override { co_return; }
    // A text handed over before the page opened; also the error view's retry (the search shown,
    // again, on the selected tab's servers).
    QCoro::Task<void> loadFromNetwork() override;
    // Coming back keeps the results as they are.
    QCoro::Task<void> refresh() override { co_return; }
    // The page shows from the start; its tabs show their own states.
    LoadStatus::Status cubitStatus() const override { return LoadStatus::Success; }
    void updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData) override;
    std::optional<Item> showState() override;

private:
    void _showResults();
    void _debounced();
    void _tabChanged();
    QList<EmbyServer> _serversOfTab(int index) const;
    int _tabOfCurrent() const;
    void _onServerList();
    void _onLoadMore(qint64 serverId);

    QPointer<EmbyServerCubit> _servers;
    SearchCubit *_cubit;
    FederatedSearchSections *_sections;
    std::optional<EmbyServer> _current;
    bool _federated = true;
    int _index = 0;
    // The page's server list, fixed when the page opens (but for deleted servers).
    QList<EmbyServer> _embyServerList;
    QList<SearchServerResult *> _results;
    QTimer _debounce;
    QString _pendingText;
    // The last text handed to a search.
    QString _lastText;
    QList<bool> _filter{true, true, false, false, false, false, false};
};
