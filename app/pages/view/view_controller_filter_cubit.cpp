#include "pages/view/view_controller_filter_cubit.h"

#include <QVariantMap>

#include "common/network/repository.h"
#include "common/network/request_cancel.h"
#include "common/state/holder_guard.h"

#include <algorithm>
#include <vector>

ViewControllerFilterState ViewControllerFilterState::copyWith(const Change &change) const
{
    ViewControllerFilterState next = *this;
    const auto take = [](const std::optional<QList<Item>> &list, const std::optional<qint64> &total,
                         QList<Item> &into, qint64 &intoTotal) {
        if (!list)
            return;
        into = *list;
        intoTotal = std::max<qint64>(total.value_or(0), into.size());
    };
    take(change.genres, change.genresTotal, next.genres, next.genresTotal);
    take(change.tags, change.tagsTotal, next.tags, next.tagsTotal);
    take(change.years, change.yearsTotal, next.years, next.yearsTotal);
    take(change.studios, change.studiosTotal, next.studios, next.studiosTotal);
    take(change.officialRatings, change.officialRatingsTotal, next.officialRatings, next.officialRatingsTotal);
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

QCoro::Task<void> ViewControllerFilterCubit::_fetch(Which which, PageLoader load)
{
    // Failures are silent: the list keeps what it had.
    HolderGuard guard(this, [](std::exception_ptr) {});
    QList<Item> values;
    qint64 total = 0;
    while (true) {
        auto request = guard(requests()->own([&] { return load(int(values.size()), kValuePage); }));
        const Guarded<ItemList> answer = co_await std::move(request);
        if (!answer.alive)
            co_return;
        if (!answer.ok()) {
            // The first page failed: the list stays as it was. A later one: the pages that came
            // stay, and the total says what is missing.
            if (values.isEmpty())
                co_return;
            break;
        }
        const QList<Item> &page = answer.value->items;
        // A server that does not page these lists answers each page with its first values again.
        const bool repeated = !values.isEmpty() && !page.isEmpty() && page.first().id == values.first().id;
        if (repeated)
            break;
        values += page.mid(0, kMostValues - values.size());
        total = std::max<qint64>(total, answer.value->totalRecordCount);
        // The end: a page shorter than asked; or longer, from a server that sent every value at
        // once (cut to an answer's bounds); or all the server has (a server that gives no count
        // pages on to a short page); or all a list takes.
        if (page.size() != kValuePage || (total > 0 && values.size() >= total) || values.size() >= kMostValues)
            break;
    }
    ViewControllerFilterState::Change change;
    switch (which) {
    case Which::genres:
        change.genres = values;
        change.genresTotal = total;
        break;
    case Which::tags:
        change.tags = values;
        change.tagsTotal = total;
        break;
    case Which::years:
        change.years = values;
        change.yearsTotal = total;
        break;
    case Which::studios:
        change.studios = values;
        change.studiosTotal = total;
        break;
    case Which::officialRatings:
        change.officialRatings = values;
        change.officialRatingsTotal = total;
        break;
    }
    emitState(state().copyWith(change));
}

QCoro::Task<void> ViewControllerFilterCubit::getFilterData(CacheMode mode, std::optional<QString> parentId,
                                                           QList<ItemType> itemTypes, bool getStudios)
{
    const EmbyServer server = _server;
    // Each list pages on by itself; all five start at once.
    std::vector<QCoro::Task<void>> fetches;
    fetches.push_back(_fetch(Which::genres, [=](int start, int limit) {
        return Repository::getGenres(server, mode, itemTypes, parentId, limit, start);
    }));
    fetches.push_back(_fetch(Which::tags, [=](int start, int limit) {
        return Repository::getTags(server, mode, itemTypes, parentId, limit, start);
    }));
    fetches.push_back(_fetch(Which::years, [=](int start, int limit) {
        return Repository::getYears(server, mode, itemTypes, parentId, limit, start);
    }));
    if (getStudios) {
        fetches.push_back(_fetch(Which::studios, [=](int start, int limit) {
            return Repository::getStudios(server, mode, itemTypes, parentId, limit, start);
        }));
    }
    fetches.push_back(_fetch(Which::officialRatings, [=](int start, int limit) {
        return Repository::getOfficialRatings(server, mode, itemTypes, parentId, limit, start);
    }));
    for (auto &fetch : fetches)
        co_await std::move(fetch);
}
