#include "pages/season/season_page_holder.h"

#include "common/router/app_router.h"
#include "common/state/emby_server_cubit.h"
#include "common/state/item_cubit.h"
#include "pages/season/page_return_watcher.h"

#include <QPointer>

#include <algorithm>

SeasonPageHolder::SeasonPageHolder(QObject *parent) : QObject(parent), _episodes(new ItemListModel(this))
{
    _episodes->addRole("title", [](const Item &item) { return QVariant(episodeTitle(item)); });
    _episodes->addRole("runTime", [](const Item &item) {
        // Whole minutes of ticks of 100 ns.
        return QVariant(QStringLiteral("%1min").arg(item.runTimeTicks.value_or(0) / 600000000));
    });
    _episodes->addRole("progress", [](const Item &item) {
        const UserData user = item.userData.value_or(UserData());
        if (user.playbackPositionTicks <= 0)
            return QVariant(-1.0);
        return QVariant(std::clamp(user.playedPercentage.value_or(0) / 100.0, 0.0, 1.0));
    });
    connect(&ItemCubit::instance(), &CubitBase::effect, this, &SeasonPageHolder::_onItemEffect);
}

SeasonPageHolder::~SeasonPageHolder()
{
    close();
}

QString SeasonPageHolder::episodeTitle(const Item &episode)
{
    if (!episode.indexNumber)
        return episode.name;
    QString title = QString::number(*episode.indexNumber);
    if (episode.indexNumberEnd)
        title += QLatin1Char('-') + QString::number(*episode.indexNumberEnd);
    return title + QStringLiteral(". ") + episode.name;
}

void SeasonPageHolder::open(QObject *routePage)
{
    auto *page = qobject_cast<RoutePage *>(routePage);
    if (!page || _cubit)
        return;
    const std::optional<qint64> serverId = page->serverHolder() ? page->serverHolder()->state() : std::nullopt;
    if (!serverId || !page->argument().canConvert<Item>())
        return;
    open(*serverId, page->argument().value<Item>(), AppRouter::instance(), page);
}

void SeasonPageHolder::open(qint64 serverId, const Item &season, AppRouter *router, RoutePage *page)
{
    if (_cubit)
        return;
    const std::optional<EmbyServer> server = embyServerByIdMaybe(serverId);
    if (!server)
        return;
    _router = router;
    _season = season;
    _cubit = new SeasonCubit(*server, this);
    _play = new SeasonPlayOperations(*server, router, this);
    connect(_cubit, &CubitBase::stateChanged, this, &SeasonPageHolder::_onStateChanged);
    connect(_play, &SeasonPlayOperations::externalLoadingChanged, this, &SeasonPageHolder::externalLoadingChanged);
    _returns = new PageReturnWatcher(router, page, QStringLiteral("/season"), this);
    connect(_returns, &PageReturnWatcher::returned, this, &SeasonPageHolder::_refresh);
    emit openedChanged();

    // The cache first; the network whatever the cache gave.
    QPointer<SeasonCubit> cubit(_cubit);
    const std::optional<QString> seriesId = season.seriesId;
    const QString seasonId = season.id;
    auto loading = [](QPointer<SeasonCubit> cubit, std::optional<QString> seriesId, QString seasonId)
        -> QCoro::Task<void> {
        QCoro::Task<void> cached = cubit->getDataFromCache(seriesId, seasonId);
        co_await std::move(cached);
        if (!cubit || cubit->isClosed())
            co_return;
        QCoro::Task<void> network = cubit->getData(seriesId, seasonId);
        co_await std::move(network);
    };
    QCoro::Task<void> started = loading(cubit, seriesId, seasonId);
    Q_UNUSED(started);
}

void SeasonPageHolder::close()
{
    if (_returns)
        _returns->stop();
    if (_cubit)
        _cubit->close();
}

void SeasonPageHolder::_refresh()
{
    if (!_cubit || _cubit->isClosed() || !_season)
        return;
    QCoro::Task<void> refreshing = _cubit->refreshData(_season->seriesId, _season->id);
    Q_UNUSED(refreshing);
}

void SeasonPageHolder::retry()
{
    if (!_cubit || _cubit->isClosed() || !_season)
        return;
    QCoro::Task<void> loading = _cubit->getData(_season->seriesId, _season->id);
    Q_UNUSED(loading);
}

void SeasonPageHolder::_onItemEffect(const EffectPtr &effect)
{
    if (!_cubit || !effect)
        return;
    if (const auto *played = effect->as<UpdateItemPlayedEffect>())
        _cubit->updateItemIfNeed(played->serverId, played->itemId, played->userData);
    else if (const auto *favorite = effect->as<UpdateItemFavoriteEffect>())
        _cubit->updateItemIfNeed(favorite->serverId, favorite->itemId, favorite->userData);
}

void SeasonPageHolder::_onStateChanged()
{
    const auto *shown = std::get_if<SeasonSuccessState>(&_cubit->state());
    const std::optional<Item> item = shown ? std::optional<Item>(shown->itemInfo) : std::nullopt;
    const QList<Item> episodes = shown ? shown->items.value_or(QList<Item>()) : QList<Item>();
    const std::optional<Item> target = episodes.isEmpty() ? std::nullopt : std::optional<Item>(episodes.first());

    _episodes->setItems(episodes);
    if (item != _shownItem) {
        _shownItem = item;
        emit itemChanged();
    }
    if (target != _shownTarget) {
        _shownTarget = target;
        emit playTargetChanged();
    }
    if (int(_cubit->state().index()) != _shownStatus) {
        _shownStatus = int(_cubit->state().index());
        emit statusChanged();
    }
}

SeasonPageHolder::Status SeasonPageHolder::status() const
{
    return _cubit ? Status(_cubit->state().index()) : Idle;
}

QVariant SeasonPageHolder::serverId() const
{
    return _cubit && _cubit->server().id() ? QVariant(*_cubit->server().id()) : QVariant();
}

QVariant SeasonPageHolder::item() const
{
    return _shownItem ? QVariant::fromValue(*_shownItem) : QVariant();
}

QVariantMap SeasonPageHolder::values() const
{
    if (!_shownItem)
        return {};
    const Item &season = *_shownItem;
    const UserData user = season.userData.value_or(UserData());
    return QVariantMap{{QStringLiteral("seriesName"), season.seriesName.value_or(QString())},
                       {QStringLiteral("name"), season.name},
                       {QStringLiteral("overview"), season.overview.value_or(QString())},
                       {QStringLiteral("isFavorite"), user.isFavorite},
                       {QStringLiteral("played"), user.played}};
}

QVariant SeasonPageHolder::playTarget() const
{
    return _shownTarget ? QVariant::fromValue(*_shownTarget) : QVariant();
}

void SeasonPageHolder::play(int playerType)
{
    if (!_play || !_shownTarget)
        return;
    const qint64 type = SeasonPlayOperations::chosenPlayerType(playerType);
    QCoro::Task<void> playing = _play->play(*_shownTarget, type, _cubit->episodes().value_or(QList<Item>()));
    Q_UNUSED(playing);
}

void SeasonPageHolder::toggleFavorite()
{
    if (!_cubit || !_shownItem)
        return;
    QCoro::Task<void> switching = ItemCubit::instance().switchFavoriteStatus(_cubit->server(), *_shownItem);
    Q_UNUSED(switching);
}

void SeasonPageHolder::togglePlayed()
{
    if (!_cubit || !_shownItem)
        return;
    QCoro::Task<void> switching = ItemCubit::instance().switchPlayedStatus(_cubit->server(), *_shownItem);
    Q_UNUSED(switching);
}

void SeasonPageHolder::openSeries()
{
    if (!_router || !_shownItem || !_cubit || !_cubit->server().id())
        return;
    try {
        _router->pushItem(QStringLiteral("/series"), *_cubit->server().id(), *_shownItem);
    } catch (const RouteError &) {
        // The route table always has "/series".
    }
}
