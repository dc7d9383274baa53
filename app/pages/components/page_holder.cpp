#include "pages/components/page_holder.h"

#include "pages/components/page_return_watcher.h"
#include "common/router/app_router.h"
#include "common/router/app_shell.h"
#include "common/state/emby_server_cubit.h"
#include "common/state/holder_guard.h"
#include "common/state/item_cubit.h"
#include "common/state/stop_reports.h"

#include <QLoggingCategory>

#include <utility>

Q_LOGGING_CATEGORY(lcPageHolder, "zelvo.pages.holder")

namespace {

// A loader that throws has nothing to show for it: its state holder shows its own failures.
void logFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        qCWarning(lcPageHolder) << "A page load failed:" << e.what();
    } catch (...) {
        qCWarning(lcPageHolder) << "A page load failed";
    }
}

}   // namespace

PageHolder::PageHolder(Policy policy, QObject *parent)
    : QObject(parent), _policy(std::move(policy)) {}

PageHolder::~PageHolder()
{
    close();
}

bool PageHolder::acceptsArgument(const QVariant &argument) const
{
    return argument.canConvert<Item>();
}

void PageHolder::open(QObject *routePage)
{
    auto *page = qobject_cast<RoutePage *>(routePage);
    if (!page || _cubit)
        return;
    const std::optional<qint64> serverId = page->serverHolder() ? page->serverHolder()->state() : std::nullopt;
    if (!_policy.serverOptional) {
        if (serverId)
            open(*serverId, page->argument(), AppRouter::instance(), page);
        return;
    }
    std::optional<EmbyServer> current = serverId ? embyServerByIdMaybe(*serverId) : std::nullopt;
    AppRouter *router = AppRouter::instance();
    if (!current && router && router->shellServer())
        current = embyServerByIdMaybe(router->shellServer()->state());
    _open(current, page->argument(), router, page);
}

bool PageHolder::open(qint64 serverId, const QVariant &argument, AppRouter *router, RoutePage *page)
{
    if (_cubit || !acceptsArgument(argument))
        return false;
    const std::optional<EmbyServer> server = embyServerByIdMaybe(serverId);
    if (!server) {
        qCWarning(lcPageHolder) << "No server" << serverId << "for the page" << metaObject()->className();
        return false;
    }
    return _open(server, argument, router, page);
}

bool PageHolder::_open(const std::optional<EmbyServer> &server, const QVariant &argument, AppRouter *router,
                       RoutePage *page)
{
    if (_cubit || !acceptsArgument(argument))
        return false;
    // The page's parts are known to its state holder's maker.
    _server = server;
    _router = router;
    _page = page;
    _cubit = server ? createCubit(*server, argument) : createCubitWithoutServer(argument);
    if (!_cubit) {
        _server.reset();
        return false;
    }
    if (!_cubit->parent())
        _cubit->setParent(this);
    connect(_cubit, &CubitBase::stateChanged, this, &PageHolder::_onState);
    // Favourite and played changes of the items shown, wherever they were made.
    connect(&ItemCubit::instance(), &CubitBase::effect, this, [this](const EffectPtr &effect) {
        if (effect)
            onItemEffect(*effect);
    });
    if (router) {
        _returns = new PageReturnWatcher(router, page, _policy.returnPath, this);
        connect(_returns, &PageReturnWatcher::shownChanged, this, &PageHolder::_onShownChanged);
        connect(_returns, &PageReturnWatcher::returned, this, &PageHolder::_onReturned);
    }
    opened();
    emit openedChanged();
    _start(_load());
    return true;
}

void PageHolder::close()
{
    if (_returns)
        _returns->stop();
    disconnect(&ItemCubit::instance(), nullptr, this, nullptr);
    if (_cubit)
        _cubit->close();
}

AppRouter *PageHolder::router() const
{
    return _router;
}

RoutePage *PageHolder::routePage() const
{
    return _page;
}

bool PageHolder::isOpen() const
{
    return _cubit && !_cubit->isClosed();
}

void PageHolder::_start(QCoro::Task<void> task)
{
    // Runs on by itself; a failure is logged, and nothing is touched once the page closed.
    auto guarded = [](HolderGuard guard, QCoro::Task<void> task) -> QCoro::Task<void> {
        auto awaiting = guard(std::move(task));
        Guarded<void> done = co_await std::move(awaiting);
        Q_UNUSED(done);
    };
    QCoro::Task<void> running = guarded(HolderGuard(_cubit, logFailure), std::move(task));
    Q_UNUSED(running);
}

QCoro::Task<void> PageHolder::_load()
{
    HolderGuard guard(_cubit, logFailure);
    if (_policy.open == OpenLoad::CacheBesideNetwork) {
        // Both are asked at once; the cache normally answers first.
        auto cached = guard(loadFromCache());
        auto fresh = guard(loadFromNetwork());
        Guarded<void> cacheDone = co_await std::move(cached);
        if (!cacheDone.alive)
            co_return;
        _cacheRead = true;
        _showStatus();
        Guarded<void> freshDone = co_await std::move(fresh);
        Q_UNUSED(freshDone);
        co_return;
    }
    // The cache first; the network whatever the cache gave.
    auto cached = guard(loadFromCache());
    Guarded<void> cacheDone = co_await std::move(cached);
    if (!cacheDone.alive)
        co_return;
    _cacheRead = true;
    _showStatus();
    auto fresh = guard(loadFromNetwork());
    Guarded<void> freshDone = co_await std::move(fresh);
    Q_UNUSED(freshDone);
}

void PageHolder::retry()
{
    if (isOpen())
        _start(loadFromNetwork());
}

void PageHolder::_onShownChanged(bool shown, bool isReturn)
{
    if (!isOpen())
        return;
    if (!shown) {
        // A slow server's answers to a page nobody sees must not hold the connections the page
        // now shown needs (Qt sends six requests to a host at a time).
        _setAside = _cubit->setRequestsAside() > 0 || _setAside;
        return;
    }
    if (!std::exchange(_setAside, false))
        return;
    // What was given up is asked again, as the retry does: the return's quiet refresh would not
    // bring a page whose load was cut off out of its failure. A return does it in its own reload
    // (after the stop report of an in-app playback left just before); a first showing at once.
    if (isReturn)
        _retryOnReturn = true;
    else
        _start(_reloadOnReturn(true));
}

void PageHolder::_onReturned()
{
    if (!isOpen())
        return;
    _start(_reloadOnReturn(std::exchange(_retryOnReturn, false)));
}

QCoro::Task<void> PageHolder::_reloadOnReturn(bool retry)
{
    // Back from the in-app player, its stop report is still on its way: asked before the server
    // took it in, the item would come back with its resume point and played state from before the
    // playback. Otherwise nothing is pending and the reload starts at once.
    HolderGuard guard(_cubit, logFailure);
    auto settling = guard(StopReports::instance().settled());
    Guarded<void> settled = co_await std::move(settling);
    if (!settled.alive)
        co_return;
    auto reloading = _policy.onReturn == ReturnLoad::Refresh && !retry ? refresh() : loadFromNetwork();
    co_await std::move(reloading);
}

void PageHolder::toggleFavorite()
{
    if (!isOpen() || !_server || !_shownItem)
        return;
    QCoro::Task<void> switching = ItemCubit::instance().switchFavoriteStatus(*_server, *_shownItem);
    Q_UNUSED(switching);
}

void PageHolder::togglePlayed()
{
    if (!isOpen() || !_server || !_shownItem)
        return;
    QCoro::Task<void> switching = ItemCubit::instance().switchPlayedStatus(*_server, *_shownItem);
    Q_UNUSED(switching);
}

void PageHolder::onItemEffect(const Effect &effect)
{
    if (isOpen())
        applyItemEffect(effect);
}

void PageHolder::applyItemEffect(const Effect &effect)
{
    if (const auto *played = effect.as<UpdateItemPlayedEffect>())
        updateItemIfNeed(played->serverId, played->itemId, played->userData);
    else if (const auto *favorite = effect.as<UpdateItemFavoriteEffect>())
        updateItemIfNeed(favorite->serverId, favorite->itemId, favorite->userData);
}

void PageHolder::_onState()
{
    // Each part tells of a change only when its own value changed: the sections (in showState),
    // the item by value, then the status.
    const std::optional<Item> item = showState();
    if (item != _shownItem) {
        _shownItem = item;
        emit itemChanged();
    }
    _showStatus();
}

void PageHolder::_showStatus()
{
    const LoadStatus::Status now = status();
    if (now == _shownStatus)
        return;
    _shownStatus = now;
    emit statusChanged();
}

LoadStatus::Status PageHolder::status() const
{
    return _cubit ? cubitStatus() : LoadStatus::Idle;
}

QVariant PageHolder::serverIdValue() const
{
    const std::optional<qint64> id = serverId();
    return id ? QVariant(*id) : QVariant();
}

QVariant PageHolder::itemValue() const
{
    return _shownItem ? QVariant::fromValue(*_shownItem) : QVariant();
}

bool PageHolder::isFavorite() const
{
    return _shownItem && _shownItem->userData && _shownItem->userData->isFavorite;
}

bool PageHolder::played() const
{
    return _shownItem && _shownItem->userData && _shownItem->userData->played;
}

bool PageHolder::onRefresh(const std::optional<QString> &path)
{
    Q_UNUSED(path);
    return false;
}

void PageHolder::followRefreshRequests()
{
    MyAppState *shell = MyAppState::instance();
    RefreshCubit *refreshes = shell ? shell->refreshCubit() : nullptr;
    if (!refreshes)
        return;
    connect(refreshes, &CubitBase::effect, this, [this](const EffectPtr &effect) {
        if (const auto *asked = effect ? effect->as<RefreshEffect>() : nullptr)
            onRefresh(asked->path);
    });
}
