#pragma once
// PagedListController: what a list screen's view binds to. It owns the screen's paged list
// (PagedItemListCubit) and shows it as plain properties and an ItemListModel:
//
//     status      the load status (LoadStatus): Loading while a request runs, then Success or
//                 Failure
//     refreshing  whether that status is of a reload of the whole list rather than of a further
//                 page (kind() tells the six list states apart in C++)
//     errorText   the failure of the last request as shown to the user (secrets masked), or ""
//     total       the server's count of matching items (of the last page received)
//     hasMore     false once the list looks complete (an empty page, or the total reached);
//                 loadMore still asks again, so a list the server grows later goes on
//     model       the rows
//     showError   no rows after a failed reload: the error view with its retry replaces the grid
//     showEmpty   no rows after a successful reload: the empty view replaces the grid
//                 (in every other case the grid shows, so rows stay visible during reloads and
//                 after failures)
//     refresh(), loadMore()
//
// While it exists the list receives the item changes of ItemCubit (played, favourite, removed
// from continue watching); at its end the list is closed, so late answers change nothing.
//
//     auto *list = new PagedItemListCubit(loader, *server.id());
//     auto *controller = new PagedListController(list, this);   // takes the list
//     controller->model()->addRole("caption", captionOf);         // before a view reads it
//     controller->refresh();
//
//     QML:  GridView { model: page.controller.model; onAtYEndChanged: if (atYEnd) page.controller.loadMore() }
//           ErrorView { visible: page.controller.showError; text: page.controller.errorText
//                       onRetry: page.controller.refresh() }

#include <QObject>
#include <QString>

#include "common/state/item_list_model.h"
#include "common/state/load_status.h"
#include "common/state/paged_item_list_cubit.h"

class PagedListController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(LoadStatus::Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool refreshing READ isRefreshing NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(qint64 total READ total NOTIFY totalChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY statusChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY statusChanged)
    Q_PROPERTY(bool showError READ showError NOTIFY statusChanged)
    Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY statusChanged)
    Q_PROPERTY(ItemListModel *model READ model CONSTANT)

public:
    using Kind = ItemRefreshState::Kind;

    // Takes `list` (parented to the controller) and, unless `itemChanges` is null, applies the
    // effects of that holder (the application's ItemCubit by default) to it.
    explicit PagedListController(PagedItemListCubit *list, QObject *parent = nullptr,
                                 const CubitBase *itemChanges = defaultItemChanges());
    ~PagedListController() override;

    // The list's state kind as last shown.
    Kind kind() const { return _kind; }
    LoadStatus::Status status() const { return statusOf(_kind); }
    bool isRefreshing() const { return isRefresh(_kind); }
    QString errorText() const { return _errorText; }
    qint64 total() const { return _list->state().total(); }
    bool hasMore() const { return _hasMore; }
    // A refresh or a page load runs.
    bool isBusy() const { return _kind == Kind::refreshing || _kind == Kind::loading; }
    bool showError() const { return _showError; }
    bool showEmpty() const { return _showEmpty; }
    ItemListModel *model() const { return _model; }
    PagedItemListCubit *list() const { return _list; }

    // Start a request and return at once; the outcome arrives as the next status. Awaitable forms:
    // list()->refresh() and list()->loadMore().
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void loadMore();

    static const CubitBase *defaultItemChanges();

    // A list state as the load status, and whether it is of a reload of the whole list.
    static LoadStatus::Status statusOf(Kind kind);
    static bool isRefresh(Kind kind);

signals:
    void statusChanged();
    void totalChanged();

private:
    void _onState();
    bool _computeHasMore() const;

    PagedItemListCubit *_list;
    ItemListModel *_model;
    Kind _kind = Kind::refreshing;
    QString _errorText;
    qint64 _total = 0;
    bool _hasMore = false;
    bool _showError = false;
    bool _showEmpty = false;
};
