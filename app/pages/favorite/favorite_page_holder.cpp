#include "pages/favorite/favorite_page_holder.h"
#include "common/state/holder_guard.h"

#include <QVariantMap>

#include "common/router/app_router.h"
#include "common/router/app_shell.h"
#include "common/state/emby_server_cubit.h"
#include "common/state/item_cubit.h"
#include "common/state/item_list_model.h"
#include "models/local/view_filter.h"
#include "utils/extension_items.h"

namespace {

constexpr int kScrollToTopMs = 300;

struct SectionInfo
{
    const char *key;
    const char *titleKey;
};

// In the order of favoriteSectionTypes().
constexpr SectionInfo kSections[] = {
    {"movies", "favoriteMovies"},   {"series", "favoriteSeries"},   {"seasons", "favoriteSeasons"},
    {"episodes", "favoriteEpisodes"}, {"videos", "favoriteVideos"}, {"boxSets", "favoriteBoxSets"},
    {"peoples", "favoritePerson"},  {"tvChannels", "favoriteTvChannel"},
};

} // namespace

FavoritePageHolder::FavoritePageHolder(QObject *parent) : QObject(parent)
{
    for (qsizetype i = 0; i < favoriteSectionTypes().size(); ++i)
        _models << new ItemListModel(this);
}

FavoritePageHolder::~FavoritePageHolder()
{
    dispose();
}

bool FavoritePageHolder::openServer(qint64 serverId)
{
    const std::optional<EmbyServer> server = embyServerByIdMaybe(serverId);
    if (!server)
        return false;
    if (_cubit)
        return true;
    MyAppState *shell = MyAppState::instance();
    attach(&ItemCubit::instance(), shell ? shell->refreshCubit() : nullptr, nullptr, &EmbyServerCubit::instance());
    open(*server);
    // The navigation that shows the page for the first time is still being announced: the page
    // follows the router from the next change on (its first loads are running already).
    QMetaObject::invokeMethod(this, [this] {
        if (_cubit && !_cubit->isClosed())
            attach(nullptr, nullptr, AppRouter::instance(), nullptr);
    }, Qt::QueuedConnection);
    return true;
}

void FavoritePageHolder::open(const EmbyServer &server)
{
    if (_cubit)
        return;
    _cubit = new FavoriteCubit(server, this);
    connect(_cubit, &FavoriteCubit::stateChanged, this, &FavoritePageHolder::_syncModels);
    emit opened();
    _syncModels();
    _start();
}

QCoro::Task<void> FavoritePageHolder::_start()
{
    QPointer<FavoriteCubit> cubit = _cubit;
    const ObjectGuard self(this);
    auto cachePass = cubit->getDataFromCache();
    co_await std::move(cachePass);
    // The full load only after the cache pass, so cached sections are painted first.
    if (!self || !cubit || cubit->isClosed())
        co_return;
    _cachePassDone = true;
    emit stateChanged();
    auto full = cubit->getData();
    co_await std::move(full);
}

void FavoritePageHolder::attach(ItemCubit *items, RefreshCubit *refresh, AppRouter *router, EmbyServerCubit *servers)
{
    if (items) {
        _subscriptions << connect(items, &CubitBase::effect, this, [this](EffectPtr effect) {
            if (effect)
                onItemEffect(*effect);
        });
    }
    if (refresh) {
        _subscriptions << connect(refresh, &CubitBase::effect, this, [this](EffectPtr effect) {
            if (const auto *asked = effect ? effect->as<RefreshEffect>() : nullptr)
                onRefresh(asked->path);
        });
    }
    if (router) {
        _router = router;
        _subscriptions << connect(router, &AppRouter::changed, this,
                                  [this, router] { onRouterChanged(router->currentPath()); });
    }
    if (servers)
        _servers = servers;
}

void FavoritePageHolder::dispose()
{
    for (const QMetaObject::Connection &subscription : std::as_const(_subscriptions))
        disconnect(subscription);
    _subscriptions.clear();
    if (_cubit)
        _cubit->close();
}

void FavoritePageHolder::_syncModels()
{
    if (!_cubit)
        return;
    const FavoriteState &state = _cubit->state();
    const QList<ItemType> &types = favoriteSectionTypes();
    for (qsizetype i = 0; i < types.size(); ++i)
        _models.at(i)->setItems(state.listOf(types.at(i)));
    emit stateChanged();
}

ItemListModel *FavoritePageHolder::sectionModel(int index) const
{
    return index >= 0 && index < _models.size() ? _models.at(index) : nullptr;
}

QVariant FavoritePageHolder::serverIdValue() const
{
    if (!_cubit || !_cubit->server().id())
        return {};
    return QVariant(*_cubit->server().id());
}

bool FavoritePageHolder::isLoading() const
{
    return _cubit && _cubit->state().isLoading;
}

bool FavoritePageHolder::showEmpty() const
{
    return _cubit && _cachePassDone && !_cubit->state().isLoading && _cubit->state().isEmpty();
}

QVariantList FavoritePageHolder::portrait() const
{
    QVariantList flags;
    for (ItemType type : favoriteSectionTypes())
        flags << (_cubit && isVerticalImage(_cubit->state().listOf(type)));
    return flags;
}

QVariantList FavoritePageHolder::sections() const
{
    QVariantList list;
    const QList<ItemType> &types = favoriteSectionTypes();
    for (qsizetype i = 0; i < types.size(); ++i) {
        list << QVariantMap{{QStringLiteral("key"), QString::fromLatin1(kSections[i].key)},
                            {QStringLiteral("itemType"), ItemTypes::itemType(types.at(i))},
                            {QStringLiteral("titleKey"), QString::fromLatin1(kSections[i].titleKey)}};
    }
    return list;
}

AppRouter *FavoritePageHolder::_routerOrDefault() const
{
    return _router ? _router.data() : AppRouter::instance();
}

bool FavoritePageHolder::openSection(int index, const QString &title)
{
    if (!_cubit || !_cubit->server().id() || index < 0 || index >= favoriteSectionTypes().size())
        return false;
    const ViewFilter filter = ViewFilter::favorite(title, favoriteSectionTypes().at(index));
    try {
        _routerOrDefault()->pushViewFilter(QStringLiteral("/view/filter"), *_cubit->server().id(),
                                           filter.toVariantMap());
    } catch (const RouteError &error) {
        qWarning("favorites: the list cannot be opened: %s", error.what());
        return false;
    }
    return true;
}

EmbyServer FavoritePageHolder::_currentServer() const
{
    const EmbyServer held = _cubit ? _cubit->server() : EmbyServer();
    if (_servers && _servers->state().servers) {
        for (const EmbyServer &server : *_servers->state().servers) {
            if (server.id() == held.id())
                return server;
        }
    }
    return held;
}

void FavoritePageHolder::onItemEffect(const Effect &effect)
{
    if (_cubit && !_cubit->isClosed())
        _cubit->applyItemEffect(effect);
}

bool FavoritePageHolder::onRefresh(const std::optional<QString> &path)
{
    if (!_cubit || _cubit->isClosed())
        return false;
    if (path && *path != QLatin1String("/favorite"))
        return false;
    emit scrollToTopRequested(kScrollToTopMs);
    // A changed address, routing or login is used from now on.
    _cubit->setServer(_currentServer());
    _cubit->getData();
    return true;
}

void FavoritePageHolder::onRouterChanged(const QString &path)
{
    if (_cubit && !_cubit->isClosed() && path == QLatin1String("/favorite"))
        _cubit->refreshData();
}
