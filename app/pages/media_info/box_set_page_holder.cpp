/*
 * Connects the generic page holder to the collection cubit. The base's hooks create the cubit from
 * the route argument, pass its loaders the remembered id and turn its success state into the
 * member grid and the shown item. The cubit must exist before any other hook runs, because they
 * use it without a null test.
 */
#include "pages/media_info/box_set_page_holder.h"

#include "pages/media_info/people_page_rules.h"
#include "models/extension_items.h"

BoxSetPageHolder::BoxSetPageHolder(QObject *parent)
    : PageHolder({.returnPath = QStringLiteral("/boxSet")}, parent), _members(new ItemListModel(this))
{
}

CubitBase *BoxSetPageHolder::createCubit(const EmbyServer &server, const QVariant &argument)
{
    // The loaders take no argument, so the id is kept here for the first load, retries and
    // reloads.
    _id = argument.value<Item>().id;
    _cubit = new BoxSetCubit(server, this);
    return _cubit;
}

QCoro::Task<void> BoxSetPageHolder::loadFromCache()
{
    return _cubit->getDataFromCache(_id);
}

QCoro::Task<void> BoxSetPageHolder::loadFromNetwork()
{
    return _cubit->getData(_id);
}

QCoro::Task<void> BoxSetPageHolder::refresh()
{
    // Shown again (a member's page popped, or its branch chosen again): reloaded quietly, since
    // a member may have changed meanwhile.
    return _cubit->refreshData(_id);
}

LoadStatus::Status BoxSetPageHolder::cubitStatus() const
{
    return LoadStatus::of<BoxSetIdleState, BoxSetLoadingState, BoxSetSuccessState, BoxSetFailureState>(_cubit->state());
}

void BoxSetPageHolder::updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData)
{
    _cubit->updateItemIfNeed(serverId, itemId, userData);
}

std::optional<Item> BoxSetPageHolder::showState()
{
    const auto *shown = std::get_if<BoxSetSuccessState>(&_cubit->state());
    if (!shown)
        return shownItem();   // the last collection stays while a reload runs or fails
    const bool vertical = isVerticalImage(shown->items);
    // The tile shape is announced before the new members are set, so the grid can already have the
    // right shape when the tiles arrive, and only when it really changes.
    if (vertical != _verticalMembers) {
        _verticalMembers = vertical;
        emit membersShapeChanged();
    }
    _members->setItems(shown->items);
    return shown->item;
}

double BoxSetPageHolder::coverWidth(double windowWidth, double coverScale) const
{
    // Without a shown item no ratio is passed, and the choice of a width is left to
    // PeoplePageRules.
    return PeoplePageRules::coverWidth(windowWidth, coverScale,
                                       shownItem() ? shownItem()->primaryImageAspectRatio : std::nullopt);
}

QString BoxSetPageHolder::name() const
{
    return shownItem() ? shownItem()->name : QString();
}

double BoxSetPageHolder::coverAspectRatio() const
{
    return PeoplePageRules::coverAspectRatio(shownItem() ? shownItem()->primaryImageAspectRatio : std::nullopt);
}
