/*
 * Turns each state of the paged list into the cached fields behind the view's properties and
 * signals only real changes. The constructor takes over the list, feeds it item effects and runs
 * _onState once; after that, each stateChanged of the list runs it again. Requests pass straight
 * through to the list, and their outcome comes back by the same path.
 */
#include "common/state/paged_list_controller.h"

#include "common/network/error_toast.h"
#include "common/state/item_cubit.h"
#include "utils/redact.h"

namespace {

// The user's text of a failure: the toast's wording, secrets masked, cut like a toast.
QString errorTextOf(const std::exception_ptr &error)
{
    if (!error)
        return {};
    const std::optional<QString> text = ErrorExtension::toastText(error);
    return text ? ToastUtil::toastText(redact::secrets(*text)) : QString();
}

}   // namespace

const CubitBase *PagedListController::defaultItemChanges()
{
    return &ItemCubit::instance();
}

PagedListController::PagedListController(PagedItemListCubit *list, QObject *parent, const CubitBase *itemChanges)
    : QObject(parent), _list(list), _model(new ItemListModel(this))
{
    Q_ASSERT(list);
    _list->setParent(this);
    _model->setSource(_list);
    connect(_list, &CubitBase::stateChanged, this, &PagedListController::_onState);
    if (itemChanges) {
        connect(itemChanges, &CubitBase::effect, _list, [list = _list](const EffectPtr &effect) {
            if (effect)
                list->applyEffect(*effect);
        });
    }
    // The list may already hold items or a failure, so the cached fields are brought in line with
    // it here.
    _onState();
}

PagedListController::~PagedListController()
{
    // The list's requests may still run: closed, it takes no answer.
    _list->close();
}

// noMore counts only after a success; in other states the counts decide. With 60 of 130 items
// held, an empty page gives false, and the next loading state gives true again.
bool PagedListController::_computeHasMore() const
{
    const ItemRefreshState &state = _list->state();
    if (state.isSuccess())
        return !state.noMore();
    return state.items().size() < state.total();
}

void PagedListController::refresh()
{
    // The task is dropped on purpose: a QCoro task starts at once and runs on without its handle.
    _list->refresh();
}

void PagedListController::loadMore()
{
    _list->loadMore();
}

void PagedListController::_onState()
{
    const ItemRefreshState &state = _list->state();
    const Kind kind = state.kind();
    const QString errorText = state.isFailure() ? errorTextOf(state.error()) : QString();
    const bool more = _computeHasMore();
    const bool noRows = state.items().isEmpty();
    const bool error = kind == Kind::refreshFailure && noRows;
    const bool empty = kind == Kind::refreshSuccess && noRows;
    // The fields are all replaced before the one signal, so a handler reads a matching set.
    if (kind != _kind || errorText != _errorText || more != _hasMore || error != _showError
        || empty != _showEmpty) {
        _kind = kind;
        _errorText = errorText;
        _hasMore = more;
        _showError = error;
        _showEmpty = empty;
        emit statusChanged();
    }
    if (state.total() != _total) {
        _total = state.total();
        emit totalChanged();
    }
}

LoadStatus::Status PagedListController::statusOf(Kind kind)
{
    switch (kind) {
    case Kind::refreshing:
    case Kind::loading:
        return LoadStatus::Loading;
    case Kind::refreshSuccess:
    case Kind::loadSuccess:
        return LoadStatus::Success;
    case Kind::refreshFailure:
    case Kind::loadFailure:
        return LoadStatus::Failure;
    }
    return LoadStatus::Idle;
}

bool PagedListController::isRefresh(Kind kind)
{
    return kind == Kind::refreshing || kind == Kind::refreshSuccess || kind == Kind::refreshFailure;
}
