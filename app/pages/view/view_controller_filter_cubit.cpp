#include "pages/view/view_controller_filter_cubit.h"

#include <QVariantMap>

#include "common/network/repository.h"
#include "common/network/request_cancel.h"
#include <vector>
#include "common/state/holder_guard.h"

ViewControllerFilterState ViewControllerFilterState::copyWith(const Change &change) const
{
    ViewControllerFilterState next = *this;
    if (change.genres)
        next.genres = *change.genres;
    if (change.tags)
        next.tags = *change.tags;
    if (change.years)
        next.years = *change.years;
    if (change.studios)
        next.studios = *change.studios;
    if (change.officialRatings)
        next.officialRatings = *change.officialRatings;
    return next;
}

QList<NameIdEntry> ViewControllerFilterState::entries(const QList<Item> &items)
{
    QList<NameIdEntry> list;
    for (const Item &item : items)
        list << NameIdEntry{.id = item.id, .name = item.name};
    return list;
}

ViewControllerFilterCubit::ViewControllerFilterCubit(EmbyServer server, QObject *parent)
    : Cubit<ViewControllerFilterState>(ViewControllerFilterState{}, parent),
      _server(std::move(server))
{
}

QCoro::Task<void> ViewControllerFilterCubit::_fetch(Which which, QCoro::Task<ItemList> request)
{
    // Failures are silent: the list keeps what it had.
    HolderGuard guard(this, [](std::exception_ptr) {});
    auto guarded = guard(std::move(request));
    const Guarded<ItemList> answer = co_await std::move(guarded);
    if (!answer.ok())
        co_return;
    ViewControllerFilterState::Change change;
    const QList<Item> items = answer.value->items;
    switch (which) {
    case Which::genres:
        change.genres = items;
        break;
    case Which::tags:
        change.tags = items;
        break;
    case Which::years:
        change.years = items;
        break;
    case Which::studios:
        change.studios = items;
        break;
    case Which::officialRatings:
        change.officialRatings = items;
        break;
    }
    emitState(state().copyWith(change));
}

QCoro::Task<void> ViewControllerFilterCubit::getFilterData(CacheMode mode, std::optional<QString> parentId,
                                                           QList<ItemType> itemTypes, bool getStudios)
{
    std::vector<QCoro::Task<void>> fetches = requests()->own([&] {
        std::vector<QCoro::Task<void>> started;
        started.push_back(_fetch(Which::genres, Repository::getGenres(_server, mode, itemTypes, parentId)));
        started.push_back(_fetch(Which::tags, Repository::getTags(_server, mode, itemTypes, parentId)));
        started.push_back(_fetch(Which::years, Repository::getYears(_server, mode, itemTypes, parentId)));
        if (getStudios)
            started.push_back(_fetch(Which::studios, Repository::getStudios(_server, mode, itemTypes, parentId)));
        started.push_back(
            _fetch(Which::officialRatings, Repository::getOfficialRatings(_server, mode, itemTypes, parentId)));
        return started;
    });
    for (auto &fetch : fetches)
        co_await std::move(fetch);
}
