#include "common/state/paged_item_list_cubit.h"

#include <QPointer>

#include "common/network/error_toast.h"
#include "common/state/item_cubit.h"

PagedItemListCubit::PagedItemListCubit(Loader loader, qint64 serverId, bool isResumeList, QObject *parent)
    : Cubit<ItemRefreshState>(ItemRefreshState::refreshing(), parent),
      _loader(std::move(loader)),
      _serverId(serverId),
      _isResumeList(isResumeList)
{
}

void PagedItemListCubit::_fail(std::exception_ptr error)
{
    if (isClosed())
        return;
    if (_report)
        _report(error);
    else
        ErrorExtension::toast(error);
}

QCoro::Task<void> PagedItemListCubit::refresh()
{
    emitState(ItemRefreshState::refreshing(state().items(), state().total()), true);
    QPointer<PagedItemListCubit> self(this);
    std::optional<ItemList> page;
    std::exception_ptr error;
    try {
        // Named before it is awaited (g++ 12 and temporaries inside co_await).
        auto loading = _loader(0, CacheMode::networkOnlyAndUpdate);
        page = co_await std::move(loading);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || isClosed())
        co_return;
    if (error) {
        emitState(ItemRefreshState::refreshFailure(state().items(), state().total(), error), true);
        _fail(error);
        co_return;
    }
    emitState(ItemRefreshState::refreshSuccess(page->items, page->totalRecordCount,
                                               ItemRefreshState::isLastPage(page->items.size())),
              true);
}

QCoro::Task<void> PagedItemListCubit::loadMore()
{
    if (state().isBusy())
        co_return;
    const QList<Item> held = state().items();
    emitState(ItemRefreshState::loading(held, state().total()), true);
    QPointer<PagedItemListCubit> self(this);
    std::optional<ItemList> page;
    std::exception_ptr error;
    try {
        auto loading = _loader(int(held.size()), CacheMode::networkOnly);
        page = co_await std::move(loading);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || isClosed())
        co_return;
    if (error) {
        emitState(ItemRefreshState::loadFailure(state().items(), state().total(), error), true);
        _fail(error);
        co_return;
    }
    emitState(ItemRefreshState::loadSuccess(state().items() + page->items, page->totalRecordCount,
                                            ItemRefreshState::isLastPage(page->items.size())),
              true);
}

void PagedItemListCubit::applyEffect(const Effect &effect)
{
    QList<Item> items = state().items();
    if (applyItemEffect(effect, _serverId, items, _isResumeList))
        emitState(state().copyWith(items));
}
