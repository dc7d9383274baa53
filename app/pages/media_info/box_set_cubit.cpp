/*
 * Loads a collection and its children side by side and publishes them as one success state. The
 * public loaders differ only in the cache mode and in how a failure is reported; all go through
 * _load, which wraps _getData and handles its exceptions. Once a success state is reached, loading
 * and failure states are held back, so the shown content stays until newer data replaces it.
 * Changes to an item's user data are applied to that state directly, without a request.
 */
#include "pages/media_info/box_set_cubit.h"
#include "common/state/holder_guard.h"

#include "common/network/error_toast.h"
#include "common/network/repository.h"
#include "common/network/request_cancel.h"
#include "common/state/await_all.h"

#include <QPointer>

#include <exception>
#include <memory>

BoxSetCubit::BoxSetCubit(EmbyServer server, QObject *parent)
    : Cubit<BoxSetState>(BoxSetIdleState{}, parent), _server(std::move(server))
{
}

QCoro::Task<Item> BoxSetCubit::_getItemInfo(CacheMode mode, QString id)
{
    return requests()->own([&] { return Repository::getItemInfo(_server, mode, std::move(id)); });
}

QCoro::Task<ItemList> BoxSetCubit::_getBoxSet(CacheMode mode, QString id)
{
    ItemListQuery query;
    // Only the direct children of the collection are asked for.
    query.recursive = false;
    query.parentId = id;
    return requests()->own([&] { return Repository::getItemList(_server, mode, maxChildren, 0, std::move(query)); });
}

QCoro::Task<void> BoxSetCubit::_getData(CacheMode mode, QString id)
{
    const ObjectGuard self(this);
    // A cache load stays quiet, and a reload over shown content does not switch back to the
    // loading state.
    if (mode != CacheMode::cacheOnly && !std::holds_alternative<BoxSetSuccessState>(state()))
        emitState(BoxSetLoadingState{});
    // Shared slots, one per load, which hold the results until both loads are done. An exception
    // from either step leaves this coroutine before the success state and is handled in _load.
    auto item = std::make_shared<std::optional<Item>>();
    auto children = std::make_shared<std::optional<ItemList>>();
    std::vector<QCoro::Task<void>> loads;
    loads.push_back(storeInto(item, _getItemInfo(mode, id)));
    loads.push_back(storeInto(children, _getBoxSet(mode, id)));
    QCoro::Task<void> all = awaitAll(std::move(loads));
    co_await std::move(all);
    if (!self)
        co_return;
    // A second limit on the children: 130 received would be cut to 100, while a shorter list
    // passes whole.
    emitState(BoxSetSuccessState{**item, (*children)->items.mid(0, maxChildren)});
}

QCoro::Task<void> BoxSetCubit::_load(CacheMode mode, QString id, OnError onError)
{
    const ObjectGuard self(this);
    // Kept outside the try block so that the error can still be passed to the toast after the
    // catch has ended.
    std::exception_ptr error;
    try {
        QCoro::Task<void> loading = _getData(mode, std::move(id));
        co_await std::move(loading);
    } catch (...) {
        error = std::current_exception();
    }
    // The order matters: self is tested before isClosed is called on it, since the cubit may be
    // gone after the await.
    if (!error || onError == OnError::silent || !self || self->isClosed())
        co_return;
    if (!std::holds_alternative<BoxSetSuccessState>(self->state()))
        self->emitState(BoxSetFailureState{});
    if (onError == OnError::failureStateAndToast)
        ErrorExtension::toast(error);
}

QCoro::Task<void> BoxSetCubit::getData(QString id)
{
    return _load(CacheMode::networkOnlyAndUpdate, std::move(id), OnError::failureStateAndToast);
}

QCoro::Task<void> BoxSetCubit::getDataFromCache(QString id)
{
    return _load(CacheMode::cacheOnly, std::move(id), OnError::silent);
}

QCoro::Task<void> BoxSetCubit::refreshData(QString id)
{
    return _load(CacheMode::networkOnlyAndUpdate, std::move(id), OnError::failureState);
}

void BoxSetCubit::updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData)
{
    // Item ids are compared only within one server, so a change from another server is ignored
    // even if the id is the same.
    if (_server.id() != serverId)
        return;
    const auto *shown = std::get_if<BoxSetSuccessState>(&state());
    if (!shown)
        return;
    // Edits a copy, as the current state is only replaced through emitState. The collection and
    // each child with the id are updated.
    BoxSetSuccessState next = *shown;
    if (next.item.id == itemId)
        next.item = next.item.copyWith(std::nullopt, userData);
    for (Item &child : next.items)
        if (child.id == itemId)
            child = child.copyWith(std::nullopt, userData);
    emitState(std::move(next));
}
