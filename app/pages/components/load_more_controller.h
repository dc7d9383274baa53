#pragma once
// The paging contract of list pages, for QML.
//
// LoadMoreController: two flags a page owns per list, "a refresh is running" and "the next page is
// loading". Each call changes its flag only when it is not already so, and notifies only then.
//
// LoadMoreHook: the state behind LoadMoreListener.qml. It remembers the last seen flags and emits
// `refreshRequested` / `loadRequested` when a flag turns on (never when it turns off), asks for the
// next page when a scroll lands exactly on the end of the list (not at offset 0, not while a page
// loads), and, since a list that cannot scroll never lands on its end, asks for it too after a page
// arrived or the view grew while the list still cannot scroll and the last page brought items.
//
// Bound to a screen's PagedListController (`pagedList`), the hook runs the contract by itself: a
// requested refresh or load calls the controller's refresh() / loadMore(), and the flags are
// finished when its status leaves Refreshing / Loading (at once when the call started nothing).
// After a further page failed (`loadFailed`), reaching the end asks for nothing more: the failure
// was told once, and asking again on every turn of the wheel would only tell it again. The page
// is asked for again by `retryLoad()` (the retry at the end of the list) or once the list has
// changed otherwise (a reload).
//
//     LoadMoreController { id: paging }
//     LoadMoreListener { controller: paging; pagedList: holder.controller; flickable: grid }

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "common/state/paged_list_controller.h"
#include "models/extension_covers.h"

class LoadMoreController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY changed)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY changed)

public:
    explicit LoadMoreController(QObject *parent = nullptr)
        : QObject(parent) {}

    bool isRefreshing() const { return _flags.isRefreshing(); }
    bool isLoadingMore() const { return _flags.isLoadingMore(); }

    Q_INVOKABLE void callRefresh() { _notifyIf(_flags.callRefresh()); }
    Q_INVOKABLE void finishRefresh() { _notifyIf(_flags.finishRefresh()); }
    Q_INVOKABLE void callLoad() { _notifyIf(_flags.callLoad()); }
    Q_INVOKABLE void finishLoad() { _notifyIf(_flags.finishLoad()); }

signals:
    void changed();

private:
    void _notifyIf(bool didChange)
    {
        if (didChange)
            emit changed();
    }
    LoadMore::Flags _flags;
};

class LoadMoreHook : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LoadMoreController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(PagedListController *pagedList READ pagedList WRITE setPagedList NOTIFY pagedListChanged)
    // Without a paged list: whether the last page brought items (the page says so).
    Q_PROPERTY(bool lastPageBroughtItems READ lastPageBroughtItems WRITE setLastPageBroughtItems NOTIFY
                   lastPageBroughtItemsChanged)
    // With a paged list: its last further page failed, and nothing asks for it again by itself.
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY loadFailedChanged)

public:
    explicit LoadMoreHook(QObject *parent = nullptr)
        : QObject(parent) {}

    LoadMoreController *controller() const { return _controller; }
    void setController(LoadMoreController *controller);
    PagedListController *pagedList() const { return _pagedList; }
    void setPagedList(PagedListController *list);
    bool lastPageBroughtItems() const;
    void setLastPageBroughtItems(bool value);
    bool loadFailed() const;

    // The user's retry of a failed further page.
    Q_INVOKABLE void retryLoad();

    // A scroll notification of the list: offset and maximum scroll extent along its direction.
    Q_INVOKABLE void scrolled(double offset, double maxExtent);
    // After a page arrived or the view changed size: whether the list can scroll now.
    Q_INVOKABLE void viewChanged(bool canScroll);

signals:
    void controllerChanged();
    void pagedListChanged();
    void lastPageBroughtItemsChanged();
    void loadFailedChanged();
    void refreshRequested();
    void loadRequested();
    // The paged list brought a page (or a reload): the view should say whether it can scroll now.
    void pageArrived();

private:
    void _onFlags();
    void _onListStatus();

    QPointer<LoadMoreController> _controller;
    QPointer<PagedListController> _pagedList;
    QMetaObject::Connection _flagsConnection;
    QMetaObject::Connection _statusConnection;
    LoadMore::FlagEdges _edges;
    bool _lastPageBroughtItems = false;
    bool _canScroll = true;
    bool _loadFailed = false;
};
