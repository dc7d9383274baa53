#pragma once

// The holder of the main window shell `MyHomePage` (MyHomePage.qml beside it): the search box's
// text, the can-pop flag of the back button, whether the navigation pane is open, and what the
// pane's items, the search box and the add-server dialog do with the router.

#include "common/router/app_router.h"
#include "common/router/app_shell.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class RefreshCubit;

class MyHomePageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY canPopChanged)
    Q_PROPERTY(bool compactOverlayOpen READ compactOverlayOpen NOTIFY compactOverlayOpenChanged)

public:
    static constexpr const char *compactOverlayOpenKey = "compactOverlayOpen";

    explicit MyHomePageState(AppRouter *router = nullptr, QObject *parent = nullptr);
    ~MyHomePageState() override;

    QString searchText() const { return _searchText; }
    void setSearchText(const QString &text);
    bool canPop() const { return _canPop; }
    bool compactOverlayOpen() const { return _compactOverlayOpen; }
    AppRouter *router() const { return _router; }

    // The stored pane state (default open); the pane takes it once read.
    QCoro::Task<> load();
    // The shell is on screen: the stored pane state, the shell's first current server, and the
    // page reloads going to the root screen's refresh holder.
    Q_INVOKABLE void start();
    // Where a fixed item's reload goes (an effect carrying the page's path).
    void setRefreshCubit(RefreshCubit *refresh) { _refresh = refresh; }

    // The path a fixed pane item leads to (branches 0 to 2).
    static QString branchPath(int branch);

    // A fixed item pressed: the page already shown reloads (refreshRequested), otherwise the
    // shell switches to the item's branch.
    Q_INVOKABLE void pressFixedItem(int branch);
    Q_INVOKABLE void pressSettings();
    Q_INVOKABLE void pressBack();
    // The search box gained or lost the focus: gaining it opens the search page unless shown.
    Q_INVOKABLE void searchFocusChanged(bool focused);
    // Whether the search box should take the focus after a build (the search page is shown).
    Q_INVOKABLE bool searchShouldHaveFocus() const;
    // The add-server dialog closed with a server id, or with nothing when dismissed.
    Q_INVOKABLE void serverDialogClosed(const QVariant &serverId);
    // The pane opened or closed: remembered in the preferences.
    Q_INVOKABLE void paneToggled(bool open);

signals:
    void searchTextChanged();
    void canPopChanged();
    void compactOverlayOpenChanged();
    // The page at `path` is asked to reload (also sent to the refresh holder).
    void refreshRequested(const QString &path);
    // The search box gives up the focus (a pane item was pressed).
    void searchFocusReleased();

private:
    void _onRouterChanged();

    QPointer<AppRouter> _router;
    QString _searchText;
    bool _canPop = false;
    bool _compactOverlayOpen = true;
    bool _refreshPending = false;
    QPointer<RefreshCubit> _refresh;
};
