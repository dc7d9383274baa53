/*
 * Joins one SeriesCubit to the page's four list models and its play action. createCubit has to run
 * first, because the loaders, the status and showState all dereference the cubit it makes, and the
 * loaders pass on the series id it stores. showState then copies the cubit's state into the models
 * and remembers the first next episode, which is what playTarget, episodeLine and play work from.
 */
#include "pages/series/series_page_holder.h"

SeriesPageHolder::SeriesPageHolder(QObject *parent)
    : PageHolder({.returnPath = QStringLiteral("/series")}, parent),
      _nextUp(new ItemListModel(this)),
      _seasons(new ItemListModel(this)),
      _similar(new ItemListModel(this)),
      _boxSets(new ItemListModel(this))
{
}

// Missing numbers are written as 0. Season 1, episodes 2 to 3, gives "S1:E2-3 - Name"; with no end
// number it is "S1:E2 - Name".
QString SeriesPageHolder::episodeLine(const Item &episode)
{
    QString line = QStringLiteral("S%1:E%2").arg(episode.parentIndexNumber.value_or(0)).arg(episode.indexNumber.value_or(0));
    if (episode.indexNumberEnd)
        line += QLatin1Char('-') + QString::number(*episode.indexNumberEnd);
    return line + QStringLiteral(" - ") + episode.name;
}

CubitBase *SeriesPageHolder::createCubit(const EmbyServer &server, const QVariant &argument)
{
    _seriesId = SeriesCubit::seriesIdOf(argument.value<Item>());
    _cubit = new SeriesCubit(server, this);
    return _cubit;
}

void SeriesPageHolder::opened()
{
    // Made here and not in the constructor because it needs the server and router; until then
    // _play is null, which play() and externalLoading() check for.
    _play = new SeasonPlayOperations(*server(), router(), this);
    connect(_play, &SeasonPlayOperations::externalLoadingChanged, this, &SeriesPageHolder::externalLoadingChanged);
}

QCoro::Task<void> SeriesPageHolder::loadFromCache()
{
    return _cubit->getDataFromCache(_seriesId);
}

QCoro::Task<void> SeriesPageHolder::loadFromNetwork()
{
    return _cubit->getData(_seriesId);
}

QCoro::Task<void> SeriesPageHolder::refresh()
{
    return _cubit->refreshData(_seriesId);
}

LoadStatus::Status SeriesPageHolder::cubitStatus() const
{
    return LoadStatus::of<SeriesIdleState, SeriesLoadingState, SeriesSuccessState, SeriesFailureState>(_cubit->state());
}

void SeriesPageHolder::updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData)
{
    _cubit->updateItemIfNeed(serverId, itemId, userData);
}

// Pushes the cubit's state into what the view reads. In any state but success the lists are
// emptied and the target is cleared, and none is returned as the item.
std::optional<Item> SeriesPageHolder::showState()
{
    const auto *shown = std::get_if<SeriesSuccessState>(&_cubit->state());
    const auto listOf = [shown](std::optional<QList<Item>> SeriesSuccessState::*member) {
        return shown ? (shown->*member).value_or(QList<Item>()) : QList<Item>();
    };
    const QList<Item> nextUp = listOf(&SeriesSuccessState::nextUp);
    const std::optional<Item> target = nextUp.isEmpty() ? std::nullopt : std::optional<Item>(nextUp.first());

    // Each list tells its views only of its own rows' changes.
    _nextUp->setItems(nextUp);
    _seasons->setItems(listOf(&SeriesSuccessState::seasons));
    _similar->setItems(listOf(&SeriesSuccessState::similar));
    _boxSets->setItems(listOf(&SeriesSuccessState::boxSets));
    // Compared by value, so a change in the target's own data, such as its played mark, also
    // signals. The member is stored before the signal because the getters that answer it read the
    // member.
    if (target != _shownTarget) {
        _shownTarget = target;
        emit playTargetChanged();
    }
    return shown ? std::optional<Item>(shown->itemInfo) : std::nullopt;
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
    // The queue is the list the cubit keeps, not the shown one. The coroutine runs on after the
    // returned task is dropped, so nothing waits for it here.
    QCoro::Task<void> playing = _play->play(*_shownTarget, type, _cubit->nextUp().value_or(QList<Item>()));
    Q_UNUSED(playing);
}
