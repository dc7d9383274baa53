#include "common/state/paged_item_list_cubit.h"

#include <QCoro/QCoroSignal>

#include "common/network/request_cancel.h"
#include "common/state/holder_guard.h"
#include "common/state/item_cubit.h"

// Tells the callers that wait on a running request that it has ended. It is shared by the request
// and its waiters, not owned by the holder, so the waiters resume even when the holder was deleted
// in the meantime.
class PagedLoadRun : public QObject
{
    Q_OBJECT
signals:
    void finished();
};

PagedItemListCubit::PagedItemListCubit(Loader loader, qint64 serverId, bool isResumeList, QObject *parent)
    : Cubit<ItemRefreshState>(ItemRefreshState::refreshing(), parent),
      _loader(std::move(loader)),
      _serverId(serverId),
      _isResumeList(isResumeList)
{
}

QCoro::Task<void> PagedItemListCubit::refresh()
{
    auto loading = _load(true);
    co_await std::move(loading);
}

QCoro::Task<void> PagedItemListCubit::loadMore()
{
    if (isClosed())
        co_return;
    if (const std::shared_ptr<PagedLoadRun> running = _running) {
        // `this` is not touched after the wait: the holder may be gone by then.
        co_await qCoro(running.get(), &PagedLoadRun::finished);
        co_return;
    }
    auto loading = _load(false);
    co_await std::move(loading);
}

QCoro::Task<void> PagedItemListCubit::_load(bool isRefresh)
{
    if (isClosed())
        co_return;
    const auto running = std::make_shared<PagedLoadRun>();
    _running = running;
    // A reload makes every answer asked for before it stale (an older query's list or next page).
    if (isRefresh)
        ++_query;
    const quint64 query = _query;
    const int start = isRefresh ? 0 : int(state().items().size());
    emitState(isRefresh ? ItemRefreshState::refreshing(state().items(), state().total())
                        : ItemRefreshState::loading(state().items(), state().total()),
              true);

    // A superseded request's failure is not shown either.
    HolderGuard guard(this, [this, query](std::exception_ptr error) {
        if (query == _query)
            HolderGuard(this, _report).report(error);
    });
    const CacheMode mode = isRefresh ? CacheMode::networkOnlyAndUpdate : CacheMode::networkOnly;
    auto loading = guard(requests()->own([&] { return _loader(start, mode); }));
    const Guarded<ItemList> page = co_await std::move(loading);
    if (page.alive) {
        if (_running == running)
            _running.reset();
        const QList<Item> &held = state().items();
        if (query != _query) {
            // Superseded by a later reload: its answer (or failure) is dropped.
        } else if (page.error) {
            emitState(isRefresh ? ItemRefreshState::refreshFailure(held, state().total(), page.error)
                                : ItemRefreshState::loadFailure(held, state().total(), page.error),
                      true);
        } else if (isRefresh) {
            const QList<Item> &items = page.value->items;
            emitState(ItemRefreshState::refreshSuccess(
                          items, page.value->totalRecordCount,
                          ItemRefreshState::isLastPage(items.size(), items.size(), page.value->totalRecordCount)),
                      true);
        } else {
            const QList<Item> items = held + page.value->items;
            emitState(ItemRefreshState::loadSuccess(items, page.value->totalRecordCount,
                                                    ItemRefreshState::isLastPage(page.value->items.size(), items.size(),
                                                                                 page.value->totalRecordCount)),
                      true);
        }
    }
    // Waiters resume whatever became of the holder.
    emit running->finished();
}

void PagedItemListCubit::applyEffect(const Effect &effect)
{
    QList<Item> items = state().items();
    if (applyItemEffect(effect, _serverId, items, _isResumeList))
        emitState(state().copyWith(items));
}

#include "paged_item_list_cubit.moc"
