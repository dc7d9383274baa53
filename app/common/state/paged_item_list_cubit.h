#pragma once
// The paging every list screen of server items shares: the first page (a refresh) replaces the
// list, a further page is appended, failures keep what is shown and are reported once, and item
// changes announced by ItemCubit are applied without reloading.

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>

#include "common/network/http_types.h"
#include "common/state/cubit.h"
#include "common/state/refresh_state.h"
#include "models/remote/item_list.h"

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

    // Reloads the first page from the network (cache mode networkOnlyAndUpdate).
    QCoro::Task<void> refresh();
    // Loads the page after the items held (cache mode networkOnly); nothing while a load runs.
    QCoro::Task<void> loadMore();

    // Applies an item change effect (see applyItemEffect); the state keeps its kind.
    void applyEffect(const Effect &effect);

    // Where failures go: the error toast by default.
    void setErrorReporter(ErrorReporter reporter) { _report = std::move(reporter); }

private:
    void _fail(std::exception_ptr error);

    Loader _loader;
    qint64 _serverId;
    bool _isResumeList;
    ErrorReporter _report;
};
