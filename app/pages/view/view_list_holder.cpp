/*
 * Keeps one item list in step with its sort, filter and cover choices. The constructor loads the
 * saved choices into _spec, then builds a loader that reads _spec at each request, so a new sort
 * or filter takes effect by editing _spec and calling _reload(). start() shows the cached page
 * first and then reloads from the network. Each choice is also queued by _store(), and
 * drainStores() writes the queue to the server record one entry at a time. Coroutines here can
 * outlast the holder, so they check a guard after waiting or work on shared or copied data.
 */
#include "pages/view/view_list_holder.h"

#include <QPointer>
#include <QTimer>

#include "common/network/repository.h"
#include "common/state/emby_server_cubit.h"
#include "common/state/holder_guard.h"
#include "common/state/item_cubit.h"
#include "models/extension_items.h"

using namespace view_queries;

namespace {

// One page of the list as `spec` describes it when the request is made.
QCoro::Task<ItemList> fetchPage(EmbyServer server, ListSpec spec, int start, CacheMode mode)
{
    // Server and spec are by-value parameters, so the coroutine frame holds its own copies and a
    // change of the holder's _spec while the request waits cannot reach them.
    switch (spec.kind) {
    case ListKind::resume: {
        auto request = Repository::getResume(server, mode, refreshPageSize, start, spec.libraryId);
        co_return co_await std::move(request);
    }
    case ListKind::genre: {
        auto request = Repository::getGenres(
            server, mode, {ItemType::movie, ItemType::series, ItemType::musicVideo, ItemType::video},
            spec.libraryId, refreshPageSize, start);
        ItemList page = co_await std::move(request);
        // A genre without a parent opens its list within this library.
        for (Item &item : page.items) {
            if (!item.parentId)
                item = item.copyWith(spec.libraryId);
        }
        co_return page;
    }
    case ListKind::tag: {
        auto request = Repository::getItemList(server, mode, refreshPageSize, start, itemListQuery(spec));
        ItemList page = co_await std::move(request);
        // A tag without a parent opens its list within this library.
        for (Item &item : page.items) {
            if (!item.parentId)
                item = item.copyWith(spec.libraryId);
        }
        co_return page;
    }
    default:
        break;
    }
    // Favourite people on Jellyfin have a request of their own with its own page size and a fixed
    // name order; on other servers the same list goes through the general item query below.
    if (isJellyfinFavoritePeople(spec, server.isJellyfin())) {
        auto request = Repository::getFavoritePeople(server, mode, favoritePeoplePageSize, {SortBy::sortName}, start);
        co_return co_await std::move(request);
    }
    auto request = Repository::getItemList(server, mode, refreshPageSize, start, itemListQuery(spec));
    co_return co_await std::move(request);
}

// Which item changes a list follows: played and favourite marks in place (the resume list also
// drops removed items); collections follow favourites only; genres, tags and folders none.
bool followsEffect(ListKind kind, const Effect &effect)
{
    switch (kind) {
    case ListKind::genre:
    case ListKind::tag:
    case ListKind::folder:
        return false;
    case ListKind::boxSet:
        return effect.as<UpdateItemFavoriteEffect>() != nullptr;
    default:
        return true;
    }
}

// Looks the record up by id at the moment of the call, so that a write starts from what is stored
// now; the passed copy serves only when no stored record is found.
EmbyServer currentRecord(const EmbyServer &server)
{
    return embyServerByIdMaybe(server.id()).value_or(server);
}

// Stores one change after the other, each on the server record as the one before left it (two
// changes started together would each write their own copy and the later would undo the
// earlier). The queue outlives the holder, so changes made just before a screen closes are kept.
QCoro::Task<void> drainStores(std::shared_ptr<ViewStoreQueue> queue, EmbyServer server)
{
    // Set before the first wait: QCoro tasks start running at the call, so a _store() made during
    // a write sees the flag and only appends.
    queue->running = true;
    while (!queue->pending.isEmpty()) {
        const ViewStoreQueue::Store store = queue->pending.takeFirst();
        auto storing = store(currentRecord(server));
        co_await std::move(storing);
    }
    queue->running = false;
}

}   // namespace

// ---- ViewListCubit

QCoro::Task<void> ViewListCubit::loadCached()
{
    if (!_cacheLoader || isClosed())
        co_return;
    HolderGuard guard(this, [](std::exception_ptr) {});   // a miss is silent
    auto reading = guard(_cacheLoader(0, CacheMode::cacheOnly));
    const Guarded<ItemList> page = co_await std::move(reading);
    if (!page.ok())
        co_return;
    emitState(state().copyWith(page.value->items, page.value->totalRecordCount), true);
}

// ---- ViewListHolder

ListSpec ViewListHolder::libraryTab(ListKind kind, const QString &libraryId, const QString &collectionType)
{
    ListSpec spec;
    spec.kind = kind;
    spec.libraryId = libraryId;
    spec.collectionType = collectionType;
    return spec;
}

ListSpec ViewListHolder::filtered(const ViewFilter &filter)
{
    ListSpec spec;
    spec.kind = ListKind::filtered;
    spec.filter = filter;
    return spec;
}

ViewListHolder::ViewListHolder(EmbyServer server, ListSpec spec, QObject *parent, const CubitBase *itemChanges)
    : QObject(parent), _server(std::move(server)), _spec(std::move(spec))
{
    _readSaved();
    const ObjectGuard self(this);
    // The lambda is not a coroutine itself: it returns fetchPage()'s task, so the holder is read
    // only during the call and never after a wait.
    PagedItemListCubit::Loader loader = [self](int start, CacheMode mode) -> QCoro::Task<ItemList> {
        if (!self)
            return fetchPage(EmbyServer(), ListSpec(), start, mode);
        // The query as it is now: a later change makes this answer stale, never changes it.
        return fetchPage(self->_server, self->_spec, start, mode);
    };
    _list = new ViewListCubit(loader, _server.id().value_or(0), _spec.kind == ListKind::resume);
    // The same loader serves the paged loads, through the constructor, and loadCached(), so both
    // ask with the same query.
    _list->setLoader(loader);
    // The controller applies the changes this list follows only.
    _controller = new PagedListController(_list, this, nullptr);
    if (itemChanges) {
        // The list and its kind are captured by value and the list is the connection's context, so
        // this handler needs nothing from the holder and is disconnected when the list is
        // destroyed.
        connect(itemChanges, &CubitBase::effect, _list, [list = _list, kind = _spec.kind](const EffectPtr &effect) {
            if (effect && followsEffect(kind, *effect))
                list->applyEffect(*effect);
        });
    }
    _filterValues = new ViewControllerFilterCubit(_server, this);
    // With primary covers the tile shape follows the loaded items (see isPortrait()), so new items
    // can change it; with backdrops it is fixed.
    connect(_list, &CubitBase::stateChanged, this, [this] {
        if (_coverType == ViewCoverType::primary)
            emit layoutChanged();
    });
}

// The filter cubit is a child object, deleted only after this body has run, so it can still be
// closed here.
ViewListHolder::~ViewListHolder()
{
    _filterValues->close();
}

// Puts the menu's defaults in place first, then lets saved entries with this list's id override
// them. A sort entry without a value for this tab leaves the default; the loops run to the end, so
// the last of several matching entries wins.
void ViewListHolder::_readSaved()
{
    const SortMenu menu = sortMenu(_spec);
    _spec.sortBy = menu.defaultKey;
    _spec.sortOrder = menu.defaultOrder;
    const QString id = storageId(_spec);
    const ViewTab tab = storageTab(_spec);
    for (const ViewSortData &entry : _server.viewSortList()) {
        if (entry.id == id) {
            if (const std::optional<SortData> data = entry.sortData.value(tab)) {
                _spec.sortBy = data->sortBy;
                _spec.sortOrder = data->sortOrder;
            }
        }
    }
    for (const ViewCoverTypeData &entry : _server.viewCoverTypeList()) {
        if (entry.id == id)
            _coverType = entry.coverTypeData.value(tab).value_or(ViewCoverType::primary);
    }
    // Filters are looked up by id alone, without the tab, so only the two kinds that restore a
    // user filter read them; a favourites tab of the same library must not pick up the filter of
    // its all-items tab.
    if (_spec.kind == ListKind::all || _spec.kind == ListKind::filtered) {
        for (const ViewFilterData &entry : _server.viewFilterList()) {
            if (entry.id == id)
                _spec.userFilter = entry;
        }
    }
}

QStringList ViewListHolder::sortMenuNames() const
{
    QStringList names;
    for (SortBy key : sortMenu(_spec).keys)
        names << enumName(key);
    return names;
}

QStringList ViewListHolder::sortMenuLabels() const
{
    QStringList labels;
    for (SortBy key : sortMenu(_spec).keys)
        labels << getLabel(key);
    return labels;
}

QString ViewListHolder::sortByName() const
{
    return enumName(_spec.sortBy);
}
QString ViewListHolder::sortOrderName() const
{
    return enumName(_spec.sortOrder);
}
QString ViewListHolder::coverTypeName() const
{
    return enumName(_coverType);
}

bool ViewListHolder::isPortrait() const
{
    // Episode tiles are always landscape.
    if (_coverType == ViewCoverType::backdrop || episodeGrid())
        return false;
    // True gives tiles 144 wide at 2:3, so 216 high; false gives 184 wide at 16:9, so 103.5 high.
    // Genre and tag tiles are square whatever this returns.
    return isVerticalImage(_list->state().items(), refreshPageSize);
}

void ViewListHolder::_setFullPage(bool on)
{
    if (_fullPageRefresh == on)
        return;
    _fullPageRefresh = on;
    emit fullPageRefreshChanged();
}

QCoro::Task<void> ViewListHolder::_reload(bool fullPage)
{
    const ObjectGuard self(this);
    QPointer<ViewListCubit> list(_list);
    if (fullPage) {
        // Counts overlapping full-page reloads so that the first to end does not hide the
        // indicator for the others: two quick sort changes count 1, 2, then 1 as one ends, and
        // only 0 hides it.
        ++_fullPageRuns;
        _setFullPage(true);
    }
    auto reloading = _list->refresh();
    co_await std::move(reloading);
    if (!self || !fullPage)
        co_return;
    if (--_fullPageRuns == 0)
        _setFullPage(false);
}

QCoro::Task<void> ViewListHolder::start()
{
    const ObjectGuard self(this);
    auto cached = _list->loadCached();
    co_await std::move(cached);
    if (!self || _list->isClosed())
        co_return;
    const bool withFilter = showFilter();
    const std::optional<QString> parent =
        _spec.kind == ListKind::filtered ? std::nullopt : std::optional<QString>(_spec.libraryId);
    // A filtered list has no library to derive types from, so its filter values are asked for
    // across a fixed set of types and without a parent.
    const QList<ItemType> valueTypes = _spec.kind == ListKind::filtered
        ? QList<ItemType>{ItemType::movie, ItemType::series, ItemType::musicVideo}
        : libraryItemTypes(_spec.collectionType);
    const bool studios = _spec.kind != ListKind::filtered;
    if (withFilter)
        _filterValues->getFilterData(CacheMode::cacheOnly, parent, valueTypes, studios);
    // With cached items the reload runs behind them; without, behind the full-page indicator.
    auto reloading = _reload(_list->state().items().isEmpty());
    // The reload has already been started and is awaited only below, so the network filter values
    // are requested while it runs.
    if (withFilter)
        _filterValues->getFilterData(CacheMode::networkOnlyAndUpdate, parent, valueTypes, studios);
    co_await std::move(reloading);
}

void ViewListHolder::startLater()
{
    QTimer::singleShot(0, this, [this] { start(); });
}

void ViewListHolder::_store(ViewStoreQueue::Store store)
{
    // Append before the running test: a drain in progress picks the entry up, and otherwise a new
    // drain finds it waiting.
    _stores->pending.append(std::move(store));
    if (!_stores->running)
        drainStores(_stores, _server);
}

void ViewListHolder::pickSortKey(const QString &key)
{
    const std::optional<SortBy> picked = enumFromName<SortBy>(key);
    if (!picked)
        return;
    // On a folder list at fileName ascending, picking fileName gives descending, while picking
    // sortName gives the folder menu's ascending.
    if (*picked == _spec.sortBy)
        setSort(*picked, _spec.sortOrder == SortOrder::ascending ? SortOrder::descending : SortOrder::ascending);
    else
        setSort(*picked, sortMenu(_spec).defaultOrder);
}

void ViewListHolder::setSort(SortBy sortBy, SortOrder sortOrder)
{
    // _spec changes before _reload(), because the loader reads it when the request is made.
    _spec.sortBy = sortBy;
    _spec.sortOrder = sortOrder;
    emit choicesChanged();
    // The all-items tab keeps its items on screen; the other lists reload behind the indicator.
    _reload(_spec.kind != ListKind::all);
    // Id, tab and values are copied into the closure, as it may run after the holder is gone or
    // after another change.
    _store([id = storageId(_spec), tab = storageTab(_spec), sortBy, sortOrder](EmbyServer record) {
        return EmbyServerCubit::instance().updateViewSortData(record, id, tab, sortBy, sortOrder);
    });
}

void ViewListHolder::setSortByName(const QString &sortBy, const QString &sortOrder)
{
    const std::optional<SortBy> key = enumFromName<SortBy>(sortBy);
    const std::optional<SortOrder> order = enumFromName<SortOrder>(sortOrder);
    if (key && order)
        setSort(*key, *order);
}

void ViewListHolder::setFilter(const ViewFilterData &filter)
{
    ViewFilterData next = filter;
    // The stored id must be this list's own, whatever the caller passed, since _readSaved() finds
    // the entry by it.
    next.id = storageId(_spec);
    _spec.userFilter = next;
    emit choicesChanged();
    _reload(_spec.kind != ListKind::all);
    _store([next](EmbyServer record) {
        return EmbyServerCubit::instance().updateViewFilter(record, next.id, next.playState, next.isFavorite,
                                                            next.genres, next.tags, next.years, next.studios,
                                                            next.officialRatings);
    });
}

void ViewListHolder::setLibraryFilter(const LibraryFilter &picked)
{
    // Only id and name are carried over; applyFilter() needs no more, taking ids for some fields
    // and names for others.
    const auto items = [](const QList<NameIdEntry> &entries) {
        QList<Item> list;
        for (const NameIdEntry &entry : entries) {
            Item item;
            item.id = entry.id;
            item.name = entry.name;
            list << item;
        }
        return list;
    };
    ViewFilterData filter;
    filter.playState = enumFromName<ViewFilterPlayState>(picked.playState).value_or(ViewFilterPlayState::all);
    filter.isFavorite = picked.favoritesOnly;
    filter.genres = items(picked.genres);
    filter.tags = items(picked.tags);
    filter.years = items(picked.years);
    filter.studios = items(picked.studios);
    filter.officialRatings = items(picked.officialRatings);
    setFilter(filter);
}

// No reload follows, since the cover type is not part of the query; coverType and the tile shape
// have separate notify signals, so both are emitted.
void ViewListHolder::toggleCoverType()
{
    _coverType = _coverType == ViewCoverType::primary ? ViewCoverType::backdrop : ViewCoverType::primary;
    emit choicesChanged();
    emit layoutChanged();
    _store([id = storageId(_spec), tab = storageTab(_spec), type = _coverType](EmbyServer record) {
        return EmbyServerCubit::instance().updateViewCoverType(record, id, tab, type);
    });
}

QString ViewListHolder::kindName() const
{
    switch (_spec.kind) {
    case ListKind::all:
        return QStringLiteral("all");
    case ListKind::resume:
        return QStringLiteral("resume");
    case ListKind::genre:
        return QStringLiteral("genre");
    case ListKind::tag:
        return QStringLiteral("tag");
    case ListKind::favorite:
        return QStringLiteral("favorite");
    case ListKind::boxSet:
        return QStringLiteral("boxSet");
    case ListKind::folder:
        return QStringLiteral("folder");
    case ListKind::filtered:
        return QStringLiteral("filtered");
    }
    return {};
}

bool ViewListHolder::episodeGrid() const
{
    if (_spec.kind == ListKind::resume)
        return true;
    if (_spec.kind != ListKind::filtered || !_spec.filter)
        return false;
    const ViewFilter::Kind type = _spec.filter->type();
    return (type == ViewFilter::Kind::favorite || type == ViewFilter::Kind::people)
        && _spec.filter->itemType() == ItemType::episode;
}

bool ViewListHolder::showYear() const
{
    switch (_spec.kind) {
    case ListKind::all:
    case ListKind::favorite:
        return true;
    case ListKind::filtered:
        if (_spec.filter && _spec.filter->type() == ViewFilter::Kind::favorite)
            return _spec.filter->itemType() != ItemType::person && _spec.filter->itemType() != ItemType::boxSet;
        return true;
    default:
        return false;
    }
}

QStringList ViewListHolder::imagePriority() const
{
    // Resume also counts as an episode grid, so it must be tested first to get its thumb-first
    // order.
    if (_spec.kind == ListKind::resume)
        return {QStringLiteral("thumb"), QStringLiteral("backdrop"), QStringLiteral("primary")};
    if (episodeGrid())
        return {QStringLiteral("primary"), QStringLiteral("thumb"), QStringLiteral("backdrop")};
    if (_coverType == ViewCoverType::backdrop && showCoverType())
        return {QStringLiteral("thumb"), QStringLiteral("backdrop"), QStringLiteral("primary")};
    return {QStringLiteral("primary"), QStringLiteral("backdrop"), QStringLiteral("thumb")};
}

LibraryFilter ViewListHolder::libraryFilter() const
{
    const ViewFilterData &filter = _spec.userFilter;
    return {.playState = enumName(filter.playState),
            .favoritesOnly = filter.isFavorite,
            .genres = ViewControllerFilterState::entries(filter.genres),
            .tags = ViewControllerFilterState::entries(filter.tags),
            .years = ViewControllerFilterState::entries(filter.years),
            .studios = ViewControllerFilterState::entries(filter.studios),
            .officialRatings = ViewControllerFilterState::entries(filter.officialRatings)};
}
