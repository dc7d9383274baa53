/*
 * Ties a person's cubit to the page base through the hooks the base declares. createCubit has to
 * run first: it sets the cubit and the person id that the load, status and update hooks use
 * without a check. showState then copies the three lists of a success state into the row models
 * and returns the person. The name, the born line, the cover's size and openSection read that
 * person back through shownItem(), so they fall back to empty or default values while it is empty.
 */
#include "pages/media_info/people_page_holder.h"

#include "common/router/app_router.h"
#include "models/local/view_filter.h"
#include "pages/media_info/people_page_rules.h"
#include "s.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPeoplePage, "zelvo.pages.people")

PeoplePageHolder::PeoplePageHolder(QObject *parent)
    : PageHolder({.open = OpenLoad::CacheBesideNetwork, .onReturn = ReturnLoad::Reload, .returnPath = QStringLiteral("/people")},
                 parent),
      _movies(new ItemListModel(this)),
      _series(new ItemListModel(this)),
      _episodes(new ItemListModel(this))
{
}

bool PeoplePageHolder::acceptsArgument(const QVariant &argument) const
{
    // The person's id.
    return argument.canConvert<QString>();
}

CubitBase *PeoplePageHolder::createCubit(const EmbyServer &server, const QVariant &argument)
{
    // Kept because the load hooks take no argument: the cache load and each network load ask for
    // this same id.
    _personId = argument.toString();
    // The holder is the cubit's parent and so deletes it; `_cubit` is a plain pointer for the
    // calls below.
    _cubit = new PeopleCubit(server, this);
    return _cubit;
}

QCoro::Task<void> PeoplePageHolder::loadFromCache()
{
    return _cubit->getDataFromCache(_personId);
}

QCoro::Task<void> PeoplePageHolder::loadFromNetwork()
{
    return _cubit->getData(_personId);
}

LoadStatus::Status PeoplePageHolder::cubitStatus() const
{
    // Only the loading state depends on cacheRead(): a success or a failure is reported as such,
    // whether or not the cache has answered.
    const PeopleState &state = _cubit->state();
    if (std::holds_alternative<PeopleSuccessState>(state))
        return LoadStatus::Success;
    if (std::holds_alternative<PeopleFailureState>(state))
        return LoadStatus::Failure;
    // Nothing to show yet while the cache is still being read.
    return cacheRead() ? LoadStatus::Loading : LoadStatus::Idle;
}

void PeoplePageHolder::updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData)
{
    _cubit->updateItemIfNeed(serverId, itemId, userData);
}

std::optional<Item> PeoplePageHolder::showState()
{
    const auto *shown = std::get_if<PeopleSuccessState>(&_cubit->state());
    if (!shown)
        return shownItem();   // the last person stays while a reload runs or fails
    // Each list changes only when its own rows did.
    _movies->setItems(shown->movies.value_or(QList<Item>()));
    // A list that has not loaded gives no rows, the same as one that loaded empty.
    _series->setItems(shown->series.value_or(QList<Item>()));
    _episodes->setItems(shown->episodes.value_or(QList<Item>()));
    return shown->item;
}

bool PeoplePageHolder::openSection(int section)
{
    // The section arrives from QML as a plain int, so it is held to the enum's range, 0 to 2: -1
    // or 3 returns false. The test of shownItem() also covers the name and id read below.
    if (!shownItem() || !isOpen() || !router() || section < MoviesSection || section > EpisodesSection)
        return false;
    const ItemType type = section == MoviesSection ? ItemType::movie
        : section == SeriesSection                 ? ItemType::series
                                                   : ItemType::episode;
    // An exception from building the filter or from the router ends here as a log line and a false
    // result, so it does not travel on into the QML call.
    try {
        router()->pushViewFilter(QStringLiteral("/view/filter"), *serverId(),
                                 ViewFilter::people(shownItem()->name, type, shownItem()->id).toVariantMap());
        return true;
    } catch (const std::exception &error) {
        qCWarning(lcPeoplePage) << "Cannot open the person's list:" << error.what();
        return false;
    }
}

double PeoplePageHolder::coverWidth(double windowWidth, double coverScale) const
{
    // Without a person there is no ratio, and the width is that of an upright picture.
    return PeoplePageRules::coverWidth(windowWidth, coverScale,
                                       shownItem() ? shownItem()->primaryImageAspectRatio : std::nullopt);
}

QString PeoplePageHolder::name() const
{
    return shownItem() ? shownItem()->name : QString();
}

QString PeoplePageHolder::bornLine() const
{
    return shownItem() ? PeoplePageRules::bornLine(*shownItem(), S::current()) : QString();
}

double PeoplePageHolder::coverAspectRatio() const
{
    return PeoplePageRules::coverAspectRatio(shownItem() ? shownItem()->primaryImageAspectRatio : std::nullopt);
}
