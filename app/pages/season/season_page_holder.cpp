/*
 * Ties the season page to its cubit: the ids of the route's season go into every load, and the
 * cubit's state comes back as rows, play target and header values. `showState` fills the rows,
 * notes the first episode as the target and returns the season item, while `values` reads the
 * header from the shown item. `createCubit` has to run before the loaders, `cubitStatus` and
 * `showState`, which use `_cubit` unchecked.
 */
#include "pages/season/season_page_holder.h"

#include "common/router/app_router.h"

#include <algorithm>

SeasonPageHolder::SeasonPageHolder(QObject *parent)
    : PageHolder({.returnPath = QStringLiteral("/season")}, parent), _episodes(new ItemListModel(this))
{
    _episodes->addRole("title", [](const Item &item) { return QVariant(episodeTitle(item)); });
    // 45 minutes are 27000000000 ticks, and 27000000000 / 600000000 gives "45min". An item without
    // a run time reads "0min".
    _episodes->addRole("runTime", [](const Item &item) {
        // Whole minutes of ticks of 100 ns.
        return QVariant(QStringLiteral("%1min").arg(item.runTimeTicks.value_or(0) / 600000000));
    });
    // The saved position decides whether there is any progress, the percentage how much. With a
    // position, 25 percent gives 0.25, a missing percentage gives 0.0 and anything above 100 is
    // held at 1.0.
    _episodes->addRole("progress", [](const Item &item) {
        const UserData user = item.userData.value_or(UserData());
        if (user.playbackPositionTicks <= 0)
            return QVariant(-1.0);
        return QVariant(std::clamp(user.playedPercentage.value_or(0) / 100.0, 0.0, 1.0));
    });
}

QString SeasonPageHolder::episodeTitle(const Item &episode)
{
    // Without a number the name stands alone, even if an end number is present.
    if (!episode.indexNumber)
        return episode.name;
    QString title = QString::number(*episode.indexNumber);
    if (episode.indexNumberEnd)
        title += QLatin1Char('-') + QString::number(*episode.indexNumberEnd);
    return title + QStringLiteral(". ") + episode.name;
}

CubitBase *SeasonPageHolder::createCubit(const EmbyServer &server, const QVariant &argument)
{
    // An argument that holds no Item gives a default-constructed one here.
    _season = argument.value<Item>();
    _cubit = new SeasonCubit(server, this);
    return _cubit;
}

void SeasonPageHolder::opened()
{
    // The base's server must be set by now, as it is dereferenced unchecked. Until this has run
    // `_play` is null, which `play` and `externalLoading` allow for.
    _play = new SeasonPlayOperations(*server(), router(), this);
    connect(_play, &SeasonPlayOperations::externalLoadingChanged, this, &SeasonPageHolder::externalLoadingChanged);
}

QCoro::Task<void> SeasonPageHolder::loadFromCache()
{
    return _cubit->getDataFromCache(_season.seriesId, _season.id);
}

QCoro::Task<void> SeasonPageHolder::loadFromNetwork()
{
    return _cubit->getData(_season.seriesId, _season.id);
}

QCoro::Task<void> SeasonPageHolder::refresh()
{
    return _cubit->refreshData(_season.seriesId, _season.id);
}

LoadStatus::Status SeasonPageHolder::cubitStatus() const
{
    return LoadStatus::of<SeasonIdleState, SeasonLoadingState, SeasonSuccessState, SeasonFailureState>(_cubit->state());
}

void SeasonPageHolder::updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData)
{
    _cubit->updateItemIfNeed(serverId, itemId, userData);
}

std::optional<Item> SeasonPageHolder::showState()
{
    const auto *shown = std::get_if<SeasonSuccessState>(&_cubit->state());
    // Every state but success clears the rows, and so does a shown season whose episodes have not
    // arrived.
    const QList<Item> episodes = shown ? shown->items.value_or(QList<Item>()) : QList<Item>();
    const std::optional<Item> target = episodes.isEmpty() ? std::nullopt : std::optional<Item>(episodes.first());
    _episodes->setItems(episodes);
    // The signal goes out only when the first episode differs from the one last drawn; going from
    // none to one, or back, counts as a difference.
    if (target != _shownTarget) {
        _shownTarget = target;
        emit playTargetChanged();
    }
    return shown ? std::optional<Item>(shown->itemInfo) : std::nullopt;
}

SeasonHeaderValues SeasonPageHolder::values() const
{
    if (!shownItem())
        return {};
    const Item &season = *shownItem();
    const UserData user = season.userData.value_or(UserData());
    return {.seriesName = season.seriesName.value_or(QString()),
            .name = season.name,
            .overview = season.overview.value_or(QString()),
            .isFavorite = user.isFavorite,
            .played = user.played};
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
    // A QCoro task starts at once and runs on after its handle is dropped, so this returns without
    // waiting for the playback to end.
    QCoro::Task<void> playing = _play->play(*_shownTarget, type, _cubit->episodes().value_or(QList<Item>()));
    Q_UNUSED(playing);
}

void SeasonPageHolder::openSeries()
{
    if (!router() || !shownItem() || !serverId())
        return;
    try {
        router()->pushItem(QStringLiteral("/series"), *serverId(), *shownItem());
    } catch (const RouteError &) {
        // The route table always has "/series".
    }
}
