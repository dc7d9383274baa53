#pragma once
// The paging every list screen of server items shares: the first page (a refresh) replaces the
// list, a further page is appended, failures keep what is shown and are reported once, and item
// changes announced by ItemCubit are applied without reloading.
//
// Paging never ends by itself: each loadMore asks for the page after the items held, even after a
// short or an empty page (an empty page leaves the list as it is). The state's noMore only tells
// the view whether the list looks complete.

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>

#include "common/network/http_types.h"
#include "common/state/cubit.h"
#include "common/state/refresh_state.h"
#include "models/remote/item_list.h"

class PagedLoadRun;

class PagedItemListCubit : public Cubit<ItemRefreshState>
{
    Q_OBJECT

public:
    // Loads the page that starts at `startIndex` with the given cache mode.
    using Loader = std::function<QCoro::Task<ItemList>(int startIndex, CacheMode mode)>;
    using ErrorReporter = std::function<void(std::exception_ptr)>;

    // `serverId`: the server the list shows (item changes of other servers are ignored);
    // `isResumeList`: a continue-watching row, from which removed items disappear.
    PagedItemListCubit(Loader loader, qint64 serverId, bool isResumeList = false, QObject *parent = nullptr);

    // Reloads the first page from the network (cache mode networkOnlyAndUpdate). A reload started
    // while another request runs does not stop it, but the answers of every request started before
    // the last reload are dropped when they come: a changed sort or filter never shows an older
    // query's list, nor has its next page appended.
    QCoro::Task<void> refresh();
    // Loads the page after the items held (cache mode networkOnly). While a load or reload runs it
    // starts nothing and ends when that one has ended, so the caller always finds its outcome in
    // the state when this returns.
    QCoro::Task<void> loadMore();
    // Whether a load or reload is under way.
    bool isLoading() const { return bool(_running); }

    // Applies an item change effect (see applyItemEffect); the state keeps its kind.
    void applyEffect(const Effect &effect);

    qint64 serverId() const { return _serverId; }

    // Where failures go: the error toast by default.
    void setErrorReporter(ErrorReporter reporter) { _report = std::move(reporter); }

private:
    QCoro::Task<void> _load(bool isRefresh);

    Loader _loader;
    qint64 _serverId;
    bool _isResumeList;
    ErrorReporter _report;
    // The request started last while it runs; loadMore waits on it.
    std::shared_ptr<PagedLoadRun> _running;
    // Number of the last reload; a request's answer counts only while it is still the current one.
    quint64 _query = 0;
};
