/*
 * Links the main window's controls to the router and keeps the few values they show. Presses and
 * focus changes become router calls, made only when the wanted page is not already the current
 * path; pressing the fixed item of the current page asks for a reload instead. Router changes come
 * back through one deferred check that updates the can-pop flag. The pane state is read
 * asynchronously after start and written back on each toggle.
 */
#include "pages/home/my_home_page.h"
#include "common/state/holder_guard.h"

#include "common/global/app_config_cubit.h"
#include "common/global/storage_util.h"
#include "common/state/emby_server_cubit.h"
#include "common/state/item_cubit.h"

#include <QTimer>

MyHomePageState::MyHomePageState(AppRouter *router, QObject *parent)
    : QObject(parent), _router(router ? router : AppRouter::instance())
{
    connect(_router, &AppRouter::changed, this, &MyHomePageState::_onRouterChanged);
    _canPop = false;
    // Reads the first can-pop value by the same deferred path as later changes, so it arrives one
    // event loop turn after construction.
    _onRouterChanged();
}

MyHomePageState::~MyHomePageState() = default;

void MyHomePageState::setSearchText(const QString &text)
{
    if (_searchText == text)
        return;
    _searchText = text;
    emit searchTextChanged();
}

QCoro::Task<> MyHomePageState::load()
{
    // The holder may be destroyed while the read is suspended; the guard is tested before any
    // member is touched again.
    const ObjectGuard self(this);
    QCoro::Task<std::optional<bool>> reading =
        StorageUtil::getBool(QString::fromLatin1(compactOverlayOpenKey), true);
    const std::optional<bool> open = co_await reading;
    if (!self)
        co_return;
    const bool value = open.value_or(true);
    if (value != _compactOverlayOpen) {
        _compactOverlayOpen = value;
        emit compactOverlayOpenChanged();
    }
}

void MyHomePageState::start()
{
    // Not awaited: the task runs on by itself, and the shell server is set up without waiting for
    // the stored pane state.
    load();
    // A refresh holder set earlier through setRefreshCubit is kept.
    if (!_refresh)
        _refresh = MyAppState::instance()->refreshCubit();
    AppConfigCubit *settings = AppConfigCubit::instance();
    if (_router)
        _router->initShellServerFromServerList(&EmbyServerCubit::instance(),
                                               settings ? settings->state().lastUsedLibraryId : std::nullopt);
}

QString MyHomePageState::branchPath(int branch)
{
    switch (branch) {
    case 0:
        return QStringLiteral("/");
    case 1:
        return QStringLiteral("/favorite");
    case 2:
        return QStringLiteral("/federated");
    default:
        return QStringLiteral("/settings");
    }
}

void MyHomePageState::pressFixedItem(int branch)
{
    if (!_router)
        return;
    // Sent before the path is compared, so the search box loses the focus for a reload as well as
    // for a branch switch.
    emit searchFocusReleased();
    const QString path = branchPath(branch);
    if (_router->currentPath() == path) {
        if (_refresh)
            _refresh->refresh(path);
        emit refreshRequested(path);
    } else
        _router->goBranch(branch);
}

void MyHomePageState::pressSettings()
{
    // The path check keeps a second press from stacking another settings page.
    if (_router && _router->currentPath() != QLatin1String("/settings"))
        _router->pushRoute(QStringLiteral("/settings"));
}

void MyHomePageState::pressBack()
{
    if (_router && _router->canPop())
        _router->pop();
}

void MyHomePageState::searchFocusChanged(bool focused)
{
    if (focused && _router && _router->currentPath() != QLatin1String("/search"))
        _router->pushRoute(QStringLiteral("/search"));
}

bool MyHomePageState::searchShouldHaveFocus() const
{
    return _router && _router->currentPath() == QLatin1String("/search");
}

void MyHomePageState::serverDialogClosed(const QVariant &serverId)
{
    // A dismissed dialog gives an invalid or null value; a value that does not convert to a number
    // is dropped below as well.
    if (!_router || !serverId.isValid() || serverId.isNull())
        return;
    bool ok = false;
    const qint64 id = serverId.toLongLong(&ok);
    if (!ok)
        return;
    // The new server becomes the shell's current one; the stored last-used id stays as it was.
    _router->goBranch(0);
    _router->shellServer()->emitServerId(id);
}

void MyHomePageState::paneToggled(bool open)
{
    // The signal is sent only for a real change, but the value is stored on every call.
    if (open != _compactOverlayOpen) {
        _compactOverlayOpen = open;
        emit compactOverlayOpenChanged();
    }
    StorageUtil::putBool(QString::fromLatin1(compactOverlayOpenKey), open);
}

void MyHomePageState::_onRouterChanged()
{
    // The flag follows the router once the frame is done, when the navigation has settled.
    if (_refreshPending)
        return;
    // Several router changes before the timer fires share one check. With this object as its
    // context, the timer does not run the lambda after destruction.
    _refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        _refreshPending = false;
        const bool value = _router && _router->canPop();
        if (value != _canPop) {
            _canPop = value;
            emit canPopChanged();
        }
    });
}
