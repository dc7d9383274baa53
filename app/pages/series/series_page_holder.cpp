#include "pages/series/series_page_holder.h"

#include "common/router/app_router.h"
#include "common/state/emby_server_cubit.h"
#include "common/state/item_cubit.h"
#include "pages/season/page_return_watcher.h"

#include <QPointer>

SeriesPageHolder::SeriesPageHolder(QObject *parent)
    : QObject(parent),
      _nextUp(new ItemListModel(this)),
      _seasons(new ItemListModel(this)),
      _similar(new ItemListModel(this)),
      _boxSets(new ItemListModel(this))
{
    connect(&ItemCubit::instance(), &CubitBase::effect, this, &SeriesPageHolder::_onItemEffect);
}

SeriesPageHolder::~SeriesPageHolder()
{
    close();
}

QString SeriesPageHolder::episodeLine(const Item &episode)
{
    QString line = QStringLiteral("S%1:E%2").arg(episode.parentIndexNumber.value_or(0)).arg(episode.indexNumber.value_or(0));
    if (episode.indexNumberEnd)
        line += QLatin1Char('-') + QString::number(*episode.indexNumberEnd);
    return line + QStringLiteral(" - ") + episode.name;
}

void SeriesPageHolder::open(QObject *routePage)
{
    auto *page = qobject_cast<RoutePage *>(routePage);
    if (!page || _cubit)
        return;
    const std::optional<qint64> serverId = page->serverHolder() ? page->serverHolder()->state() : std::nullopt;
    if (!serverId || !page->argument().canConvert<Item>())
        return;
    open(*serverId, page->argument().value<Item>(), AppRouter::instance(), page);
}

void SeriesPageHolder::open(qint64 serverId, const Item &item, AppRouter *router, RoutePage *page)
{
    if (_cubit)
        return;
    const std::optional<EmbyServer> server = embyServerByIdMaybe(serverId);
    if (!server)
        return;
    _router = router;
    _seriesId = SeriesCubit::seriesIdOf(item);
    _cubit = new SeriesCubit(*server, this);
    _play = new SeasonPlayOperations(*server, router, this);
    connect(_cubit, &CubitBase::stateChanged, this, &SeriesPageHolder::_onStateChanged);
    connect(_play, &SeasonPlayOperations::externalLoadingChanged, this, &SeriesPageHolder::externalLoadingChanged);
    _returns = new PageReturnWatcher(router, page, QStringLiteral("/series"), this);
    connect(_returns, &PageReturnWatcher::returned, this, &SeriesPageHolder::_refresh);
    emit openedChanged();

    // The cache first; the network whatever the cache gave.
    auto loading = [](QPointer<SeriesCubit> cubit, QString seriesId) -> QCoro::Task<void> {
        QCoro::Task<void> cached = cubit->getDataFromCache(seriesId);
        co_await std::move(cached);
        if (!cubit || cubit->isClosed())
            co_return;
        QCoro::Task<void> network = cubit->getData(seriesId);
        co_await std::move(network);
    };
    QCoro::Task<void> started = loading(QPointer<SeriesCubit>(_cubit), _seriesId);
    Q_UNUSED(started);
}

void SeriesPageHolder::close()
{
    if (_returns)
        _returns->stop();
    if (_cubit)
        _cubit->close();
}

void SeriesPageHolder::_refresh()
{
    if (!_cubit || _cubit->isClosed())
        return;
    QCoro::Task<void> refreshing = _cubit->refreshData(_seriesId);
    Q_UNUSED(refreshing);
}

void SeriesPageHolder::retry()
{
    if (!_cubit || _cubit->isClosed())
        return;
    QCoro::Task<void> loading = _cubit->getData(_seriesId);
    Q_UNUSED(loading);
}

void SeriesPageHolder::_onItemEffect(const EffectPtr &effect)
{
    if (!_cubit || !effect)
        return;
    if (const auto *played = effect->as<UpdateItemPlayedEffect>())
        _cubit->updateItemIfNeed(played->serverId, played->itemId, played->userData);
    else if (const auto *favorite = effect->as<UpdateItemFavoriteEffect>())
        _cubit->updateItemIfNeed(favorite->serverId, favorite->itemId, favorite->userData);
}

void SeriesPageHolder::_onStateChanged()
{
    const auto *shown = std::get_if<SeriesSuccessState>(&_cubit->state());
    const std::optional<Item> item = shown ? std::optional<Item>(shown->itemInfo) : std::nullopt;
    const auto listOf = [shown](std::optional<QList<Item>> SeriesSuccessState::*member) {
        return shown ? (shown->*member).value_or(QList<Item>()) : QList<Item>();
    };
    const QList<Item> nextUp = listOf(&SeriesSuccessState::nextUp);
    const std::optional<Item> target = nextUp.isEmpty() ? std::nullopt : std::optional<Item>(nextUp.first());

    _nextUp->setItems(nextUp);
    const auto show = [](ItemListModel *model, const QList<Item> &items) {
        if (model->items() == items)
            return false;
        model->setItems(items);
        return true;
    };
    const bool seasonsNew = show(_seasons, listOf(&SeriesSuccessState::seasons));
    const bool similarNew = show(_similar, listOf(&SeriesSuccessState::similar));
    const bool boxSetsNew = show(_boxSets, listOf(&SeriesSuccessState::boxSets));
    if (seasonsNew)
        emit seasonItemsChanged();
    if (similarNew)
        emit similarItemsChanged();
    if (boxSetsNew)
        emit boxSetItemsChanged();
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

QVariantList SeriesPageHolder::_values(const ItemListModel *model)
{
    QVariantList values;
    for (const Item &item : model->items())
        values << QVariant::fromValue(item);
    return values;
}

SeriesPageHolder::Status SeriesPageHolder::status() const
{
    return _cubit ? Status(_cubit->state().index()) : Idle;
}

QVariant SeriesPageHolder::serverId() const
{
    return _cubit && _cubit->server().id() ? QVariant(*_cubit->server().id()) : QVariant();
}

QVariant SeriesPageHolder::item() const
{
    return _shownItem ? QVariant::fromValue(*_shownItem) : QVariant();
}

bool SeriesPageHolder::isFavorite() const
{
    return _shownItem && _shownItem->userData && _shownItem->userData->isFavorite;
}

bool SeriesPageHolder::played() const
{
    return _shownItem && _shownItem->userData && _shownItem->userData->played;
}

QVariant SeriesPageHolder::playTarget() const
{
    return _shownTarget ? QVariant::fromValue(*_shownTarget) : QVariant();
}

QString SeriesPageHolder::episodeLine() const
{
    return _shownTarget ? episodeLine(*_shownTarget) : QString();
}

void SeriesPageHolder::play(int playerType)
{
    if (!_play || !_shownTarget)
        return;
    const qint64 type = SeasonPlayOperations::chosenPlayerType(playerType);
    QCoro::Task<void> playing = _play->play(*_shownTarget, type, _cubit->nextUp().value_or(QList<Item>()));
    Q_UNUSED(playing);
}

void SeriesPageHolder::toggleFavorite()
{
    if (!_cubit || !_shownItem)
        return;
    QCoro::Task<void> switching = ItemCubit::instance().switchFavoriteStatus(_cubit->server(), *_shownItem);
    Q_UNUSED(switching);
}

void SeriesPageHolder::togglePlayed()
{
    if (!_cubit || !_shownItem)
        return;
    QCoro::Task<void> switching = ItemCubit::instance().switchPlayedStatus(_cubit->server(), *_shownItem);
    Q_UNUSED(switching);
}
