/*
 * Turns a ListSpec into what the rest of the screen needs: the item query, the sort menu with its
 * defaults, the key under which choices are saved, and which controls are offered. Apart from
 * constant menus the functions keep no state and work from the spec they are given; for filtered
 * lists they go on to the filter's type, after testing that a filter is set. sortMenu() supplies
 * the default key and order that enter the spec, and itemListQuery() puts the spec's sort into the
 * query together with the user's filter from applyFilter().
 */
#include "pages/view/view_queries.h"

namespace view_queries {

namespace {

// Server ids in list order, the form applyFilter() uses for genres, tags and studios; names()
// below serves years and official ratings.
QStringList ids(const QList<Item> &items)
{
    QStringList list;
    for (const Item &item : items)
        list << item.id;
    return list;
}

QStringList names(const QList<Item> &items)
{
    QStringList list;
    for (const Item &item : items)
        list << item.name;
    return list;
}

// Menu of the tag, genre and studio lists. Built once on first use and returned by reference; the
// order here is the order sortMenuNames() passes on.
const QList<SortBy> &fullMenu()
{
    static const QList<SortBy> menu = {SortBy::dateCreated, SortBy::dateLastContentAdded, SortBy::sortName,
                                       SortBy::communityRating, SortBy::criticRating, SortBy::productionYear,
                                       SortBy::premiereDate, SortBy::officialRating, SortBy::datePlayed,
                                       SortBy::runtime, SortBy::totalBitrate, SortBy::size};
    return menu;
}

const QList<SortBy> &movieMenu()
{
    static const QList<SortBy> menu = {SortBy::dateCreated, SortBy::sortName, SortBy::communityRating,
                                       SortBy::criticRating, SortBy::productionYear, SortBy::premiereDate,
                                       SortBy::officialRating, SortBy::datePlayed, SortBy::runtime,
                                       SortBy::totalBitrate, SortBy::size};
    return menu;
}

// Puts dateLastContentAdded first and leaves out totalBitrate and size.
const QList<SortBy> &seriesMenu()
{
    static const QList<SortBy> menu = {SortBy::dateLastContentAdded, SortBy::dateCreated, SortBy::sortName,
                                       SortBy::communityRating, SortBy::criticRating, SortBy::productionYear,
                                       SortBy::premiereDate, SortBy::officialRating, SortBy::datePlayed,
                                       SortBy::runtime};
    return menu;
}

const QList<SortBy> &folderMenu()
{
    static const QList<SortBy> menu = {SortBy::fileName, SortBy::dateCreated, SortBy::sortName,
                                       SortBy::communityRating, SortBy::criticRating, SortBy::productionYear,
                                       SortBy::premiereDate, SortBy::officialRating, SortBy::datePlayed,
                                       SortBy::runtime, SortBy::totalBitrate, SortBy::size};
    return menu;
}

const QList<SortBy> &boxSetMenu()
{
    static const QList<SortBy> menu = {SortBy::dateLastContentAdded, SortBy::sortName, SortBy::communityRating,
                                       SortBy::criticRating, SortBy::productionYear, SortBy::officialRating};
    return menu;
}

const QList<SortBy> &channelMenu()
{
    static const QList<SortBy> menu = {SortBy::defaultChannelOrder, SortBy::channelNumber, SortBy::sortName};
    return menu;
}

// The caller must have checked that spec.filter is set, because it is dereferenced here. A filter
// without an item type counts as movie.
ItemType filterItemType(const ListSpec &spec)
{
    return spec.filter->itemType().value_or(ItemType::movie);
}

// False for library tabs and for a filtered list without a filter, so callers may use
// filterItemType() once this is true.
bool isKind(const ListSpec &spec, ViewFilter::Kind kind)
{
    return spec.kind == ListKind::filtered && spec.filter && spec.filter->type() == kind;
}

}   // namespace

QList<ViewTab> libraryTabs(const QString &collectionType)
{
    if (collectionType == QLatin1String("livetv"))
        return {ViewTab::all, ViewTab::favorite, ViewTab::tag};
    return {ViewTab::all, ViewTab::resume, ViewTab::favorite, ViewTab::genre, ViewTab::tag, ViewTab::boxSet,
            ViewTab::folder};
}

bool hasFilterAndShuffle(const QString &collectionType)
{
    return collectionType != QLatin1String("livetv");
}

// Any other collection type, an empty one included, falls through to the mixed set.
QList<ItemType> libraryItemTypes(const QString &collectionType)
{
    if (collectionType == QLatin1String("livetv"))
        return {ItemType::tvChannel};
    if (collectionType == QLatin1String("movies"))
        return {ItemType::movie};
    if (collectionType == QLatin1String("tvshows"))
        return {ItemType::series};
    return {ItemType::movie, ItemType::series, ItemType::musicVideo, ItemType::video};
}

// Writes only the fields the user has restricted and leaves the rest of the query as it was, so an
// empty filter changes nothing. Play state and favourite share one list: unplayed favourites give
// "IsUnplayed", "IsFavorite".
void applyFilter(ItemListQuery &query, const ViewFilterData &filter)
{
    QStringList filters;
    switch (filter.playState) {
    case ViewFilterPlayState::all:
        break;
    case ViewFilterPlayState::isPlayed:
        filters << QStringLiteral("IsPlayed");
        break;
    case ViewFilterPlayState::isUnplayed:
        filters << QStringLiteral("IsUnplayed");
        break;
    case ViewFilterPlayState::isResumable:
        filters << QStringLiteral("IsResumable");
        break;
    }
    if (filter.isFavorite)
        filters << QStringLiteral("IsFavorite");
    if (!filters.isEmpty())
        query.filters = filters;
    if (!filter.genres.isEmpty())
        query.genreIds = ids(filter.genres);
    if (!filter.tags.isEmpty())
        query.tagIds = ids(filter.tags);
    if (!filter.years.isEmpty())
        query.years = names(filter.years);
    if (!filter.studios.isEmpty())
        query.studioIds = ids(filter.studios);
    if (!filter.officialRatings.isEmpty())
        query.officialRatingIds = names(filter.officialRatings);
}

// Gives the keys on offer plus the key and order a list starts with when nothing is saved; the
// same order is used for a newly picked key. An empty key list makes showSort() false, but its
// default still enters the spec.
SortMenu sortMenu(const ListSpec &spec)
{
    switch (spec.kind) {
    case ListKind::all:
        if (spec.collectionType == QLatin1String("livetv"))
            return {channelMenu(), SortBy::defaultChannelOrder, SortOrder::descending};
        if (spec.collectionType == QLatin1String("movies"))
            return {movieMenu(), SortBy::dateCreated, SortOrder::descending};
        return {seriesMenu(), SortBy::dateLastContentAdded, SortOrder::descending};
    case ListKind::boxSet:
        return {boxSetMenu(), SortBy::dateLastContentAdded, SortOrder::descending};
    case ListKind::folder:
        return {folderMenu(), SortBy::fileName, SortOrder::ascending};
    case ListKind::favorite:
        if (spec.collectionType == QLatin1String("livetv"))
            return {channelMenu(), SortBy::sortName, SortOrder::descending};
        return {movieMenu(), SortBy::sortName, SortOrder::descending};
    case ListKind::resume:
    case ListKind::genre:
    case ListKind::tag:
        // No menu: itemListQuery() does not read the spec's sort for these kinds.
        return {{}, SortBy::sortName, SortOrder::ascending};
    case ListKind::filtered:
        break;
    }
    if (!spec.filter)
        return {};
    switch (spec.filter->type()) {
    case ViewFilter::Kind::tag:
    case ViewFilter::Kind::genre:
    case ViewFilter::Kind::studio:
        return {fullMenu(), SortBy::dateCreated, SortOrder::descending};
    case ViewFilter::Kind::folder:
        return {folderMenu(), SortBy::fileName, SortOrder::ascending};
    case ViewFilter::Kind::favorite:
    case ViewFilter::Kind::people:
        // Seasons and episodes use the series menu, so a list of favourite episodes starts at
        // sortName ascending, while a list of persons has no menu at all.
        switch (filterItemType(spec)) {
        case ItemType::series:
        case ItemType::season:
        case ItemType::episode:
            return {seriesMenu(), SortBy::sortName, SortOrder::ascending};
        case ItemType::boxSet:
            return {boxSetMenu(), SortBy::sortName, SortOrder::ascending};
        case ItemType::person:
            return {{}, SortBy::sortName, SortOrder::ascending};
        case ItemType::tvChannel:
            return {channelMenu(), SortBy::defaultChannelOrder, SortOrder::ascending};
        default:
            return {movieMenu(), SortBy::sortName, SortOrder::ascending};
        }
    }
    return {};
}

// Tab half of the saved-choice key. Filtered lists share ViewTab::all with the all-items tab and
// stay apart by storageId().
ViewTab storageTab(const ListSpec &spec)
{
    switch (spec.kind) {
    case ListKind::resume:
        return ViewTab::resume;
    case ListKind::genre:
        return ViewTab::genre;
    case ListKind::tag:
        return ViewTab::tag;
    case ListKind::favorite:
        return ViewTab::favorite;
    case ListKind::boxSet:
        return ViewTab::boxSet;
    case ListKind::folder:
        return ViewTab::folder;
    case ListKind::all:
    case ListKind::filtered:
        break;
    }
    return ViewTab::all;
}

// Id half of the key. The tabs of one library share its id, so the resume and favourite tabs are
// told apart only by storageTab().
QString storageId(const ListSpec &spec)
{
    if (spec.kind == ListKind::filtered && spec.filter)
        return spec.filter->getControllerId();
    return spec.libraryId;
}

bool hasFilter(const ListSpec &spec)
{
    if (spec.kind == ListKind::all)
        return hasFilterAndShuffle(spec.collectionType);
    if (spec.kind != ListKind::filtered || !spec.filter)
        return false;
    if (spec.filter->type() == ViewFilter::Kind::favorite)
        return filterItemType(spec) != ItemType::tvChannel && filterItemType(spec) != ItemType::person;
    return true;
}

bool hasCoverType(const ListSpec &spec)
{
    switch (spec.kind) {
    case ListKind::all:
    case ListKind::favorite:
    case ListKind::boxSet:
    case ListKind::folder:
        return true;
    case ListKind::filtered:
        // Lists of persons or episodes offer no cover switch; isPortrait() fixes episode tiles as
        // landscape anyway.
        if (spec.filter && (spec.filter->type() == ViewFilter::Kind::favorite || spec.filter->type() == ViewFilter::Kind::people))
            return filterItemType(spec) != ItemType::person && filterItemType(spec) != ItemType::episode;
        return true;
    default:
        return false;
    }
}

// A section is withheld where the list is already bound to that very thing: itemListQuery() sets
// that field itself, so a user's choice there would have no effect. The three functions below
// follow the same rule.
bool offersFavoriteSection(const ListSpec &spec)
{
    return !isKind(spec, ViewFilter::Kind::favorite);
}
bool offersGenreSection(const ListSpec &spec)
{
    return !isKind(spec, ViewFilter::Kind::genre);
}
bool offersTagSection(const ListSpec &spec)
{
    return !isKind(spec, ViewFilter::Kind::tag);
}
bool offersStudioSection(const ListSpec &spec)
{
    return !isKind(spec, ViewFilter::Kind::studio);
}

bool isJellyfinFavoritePeople(const ListSpec &spec, bool isJellyfin)
{
    return isJellyfin && isKind(spec, ViewFilter::Kind::favorite) && filterItemType(spec) == ItemType::person;
}

ItemListQuery itemListQuery(const ListSpec &spec)
{
    ItemListQuery q;
    switch (spec.kind) {
    case ListKind::all:
        q.parentId = spec.libraryId;
        q.includeItemTypes = libraryItemTypes(spec.collectionType);
        // sortName as second key orders items that tie on the first: sorting by productionYear
        // sends productionYear, then sortName, so films of one year come by title.
        q.sortBy = QList<SortBy>{spec.sortBy, SortBy::sortName};
        q.sortOrder = spec.sortOrder;
        q.recursive = true;
        applyFilter(q, spec.userFilter);
        return q;
    case ListKind::tag:
        q.parentId = spec.libraryId;
        q.includeItemTypes = QList<ItemType>{ItemType::tag};
        q.sortBy = QList<SortBy>{SortBy::sortName};
        q.sortOrder = SortOrder::ascending;
        return q;
    case ListKind::boxSet:
        q.parentId = spec.libraryId;
        q.includeItemTypes = QList<ItemType>{ItemType::boxSet};
        q.sortBy = QList<SortBy>{spec.sortBy, SortBy::sortName};
        q.sortOrder = spec.sortOrder;
        return q;
    case ListKind::folder:
        q.parentId = spec.libraryId;
        q.recursive = false;
        // isFolder goes first so that the chosen key sorts within the folders and within the
        // files, not across them.
        q.sortBy = QList<SortBy>{SortBy::isFolder, spec.sortBy};
        q.sortOrder = spec.sortOrder;
        return q;
    case ListKind::favorite:
        // The favourites of the library: "IsFavorite" alone, whatever the user's filter.
        q.parentId = spec.libraryId;
        q.includeItemTypes = spec.collectionType == QLatin1String("livetv")
            ? QList<ItemType>{ItemType::tvChannel}
            : QList<ItemType>{ItemType::movie, ItemType::series, ItemType::musicVideo,
                              ItemType::video};
        q.sortBy = QList<SortBy>{spec.sortBy, SortBy::sortName};
        q.sortOrder = spec.sortOrder;
        q.filters = QStringList{QStringLiteral("IsFavorite")};
        return q;
    // fetchPage() sends these two kinds to their own requests before a query is built, so the
    // empty query is not used there.
    case ListKind::resume:
    case ListKind::genre:
        return q;
    case ListKind::filtered:
        break;
    }
    if (!spec.filter)
        return q;
    const ViewFilter &f = *spec.filter;
    q.sortBy = QList<SortBy>{spec.sortBy, SortBy::sortName};
    q.sortOrder = spec.sortOrder;
    // Must run before the switch below: the fixed ids set there replace the user's pick in the
    // same field, so a genre list cannot be turned to another genre, while its tags and years
    // still apply.
    applyFilter(q, spec.userFilter);
    switch (f.type()) {
    case ViewFilter::Kind::tag:
        q.parentId = f.parentId();
        q.includeItemTypes = QList<ItemType>{ItemType::movie, ItemType::series, ItemType::video, ItemType::tvChannel};
        q.tagIds = QStringList{f.id()};
        break;
    case ViewFilter::Kind::genre:
        q.parentId = f.parentId();
        q.includeItemTypes = QList<ItemType>{ItemType::movie, ItemType::series, ItemType::video};
        q.genreIds = QStringList{f.id()};
        break;
    case ViewFilter::Kind::folder:
        // The folder's own id is the parent and the query is not recursive, so its direct children
        // are listed.
        q.parentId = f.id();
        q.recursive = false;
        break;
    case ViewFilter::Kind::favorite: {
        q.includeItemTypes = QList<ItemType>{filterItemType(spec)};
        // The user's filters are extended rather than replaced: with played chosen the result is
        // "IsPlayed", "IsFavorite". The test avoids a second "IsFavorite" when the user chose
        // favourites as well.
        QStringList filters = q.filters.value_or(QStringList{});
        if (!filters.contains(QStringLiteral("IsFavorite")))
            filters << QStringLiteral("IsFavorite");
        q.filters = filters;
        break;
    }
    case ViewFilter::Kind::people:
        q.includeItemTypes = QList<ItemType>{filterItemType(spec)};
        q.personIds = f.peopleId();
        break;
    case ViewFilter::Kind::studio:
        q.includeItemTypes = QList<ItemType>{ItemType::movie, ItemType::series, ItemType::video};
        q.studioIds = QStringList{f.id()};
        break;
    }
    return q;
}

}   // namespace view_queries
