/*
 * Turns scroll and view reports into page requests and keeps the controller's flags in step with
 * the paged list. A request only raises a flag; the controller's changed signal then reaches
 * _onFlags, which starts the list's work, and _onListStatus lowers the flag when that work ends.
 * Without a paged list, the page itself answers the request signals and finishes the flags.
 */
#include "load_more_controller.h"

void LoadMoreHook::setController(LoadMoreController *controller)
{
    if (_controller == controller)
        return;
    disconnect(_flagsConnection);
    _controller = controller;
    // A new controller starts from what it holds now: its flags already on run nothing.
    _edges = LoadMore::FlagEdges();
    if (_controller) {
        _edges.update(_controller->isRefreshing(), _controller->isLoadingMore());
        _flagsConnection = connect(_controller, &LoadMoreController::changed, this, &LoadMoreHook::_onFlags);
    }
    emit controllerChanged();
}

void LoadMoreHook::setPagedList(PagedListController *list)
{
    if (_pagedList == list)
        return;
    disconnect(_statusConnection);
    _pagedList = list;
    if (_pagedList)
        _statusConnection = connect(_pagedList, &PagedListController::statusChanged, this, &LoadMoreHook::_onListStatus);
    // Taken from the new list before any signal, so _onListStatus compares later changes with this
    // list and not the previous one.
    _loadFailed = loadFailed();
    emit pagedListChanged();
    emit lastPageBroughtItemsChanged();
    emit loadFailedChanged();
}

bool LoadMoreHook::lastPageBroughtItems() const
{
    if (!_pagedList)
        return _lastPageBroughtItems;
    // A failed page is not asked for again by itself: only a page that arrived with more to come.
    return _pagedList->status() == LoadStatus::Success && _pagedList->hasMore();
}

void LoadMoreHook::setLastPageBroughtItems(bool value)
{
    if (_lastPageBroughtItems == value)
        return;
    // Kept even while a paged list is bound, but read only when there is none.
    _lastPageBroughtItems = value;
    emit lastPageBroughtItemsChanged();
}

bool LoadMoreHook::loadFailed() const
{
    return _pagedList && _pagedList->kind() == PagedListController::Kind::loadFailure;
}

void LoadMoreHook::retryLoad()
{
    if (_controller && loadFailed())
        _controller->callLoad();
}

void LoadMoreHook::scrolled(double offset, double maxExtent)
{
    if (!_controller || loadFailed())
        return;
    if (LoadMore::loadOnScroll(offset, maxExtent, _controller->isLoadingMore()))
        _controller->callLoad();
}

void LoadMoreHook::viewChanged(bool canScroll)
{
    _canScroll = canScroll;
    if (!_controller)
        return;
    if (LoadMore::loadToFillView(canScroll, lastPageBroughtItems(), _controller->isLoadingMore(),
                                 _controller->isRefreshing()))
        _controller->callLoad();
}

void LoadMoreHook::_onFlags()
{
    if (!_controller)
        return;
    // The edges take in the new flags before anything is emitted, so a finish call below, which
    // re-enters here through changed, does not run the same request twice.
    const auto actions = _edges.update(_controller->isRefreshing(), _controller->isLoadingMore());
    if (actions.runRefresh) {
        emit refreshRequested();
        // Handlers of the signal may have cleared either pointer, so both are checked again.
        if (_pagedList && _controller) {
            _pagedList->refresh();
            // Nothing started, so no status change may come to lower the flag; left on, it would
            // swallow the next callRefresh.
            if (_pagedList && _controller && _pagedList->kind() != PagedListController::Kind::refreshing)
                _controller->finishRefresh();
        }
    }
    if (actions.runLoad && _controller) {
        emit loadRequested();
        if (_pagedList && _controller) {
            _pagedList->loadMore();
            if (_pagedList && _controller && _pagedList->kind() != PagedListController::Kind::loading)
                _controller->finishLoad();
        }
    }
}

void LoadMoreHook::_onListStatus()
{
    if (!_pagedList)
        return;
    const PagedListController::Kind kind = _pagedList->kind();
    if (_controller) {
        if (kind != PagedListController::Kind::refreshing)
            _controller->finishRefresh();
        // A load flag raised during a refresh stays on until the list is idle.
        if (!_pagedList->isBusy())
            _controller->finishLoad();
    }
    emit lastPageBroughtItemsChanged();
    if (loadFailed() != _loadFailed) {
        _loadFailed = loadFailed();
        emit loadFailedChanged();
    }
    // Comes last, so a view answering with viewChanged finds the flags already lowered and can ask
    // for another page.
    if (_pagedList->status() == LoadStatus::Success)
        emit pageArrived();
}
