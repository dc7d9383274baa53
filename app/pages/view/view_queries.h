#pragma once
// What the lists of a library screen and of the filtered list screen ask the server: the tabs of
// a library, each list's query, sort menu and defaults, and the user's filter as query values.
// Plain functions, so that every query can be checked without a screen.

#include <QList>
#include <QString>

#include <optional>

#include "common/network/repository.h"
#include "models/local/sort_by.h"
#include "models/local/sort_order.h"
#include "models/local/view_filter.h"
#include "models/local/view_filter_data.h"
#include "models/local/view_tab.h"

namespace view_queries {

// The tabs of a library, left to right ("livetv": all, favourites, tags).
QList<ViewTab> libraryTabs(const QString &collectionType);
// Whether the all-items tab of the library has a filter button and a shuffle button.
bool hasFilterAndShuffle(const QString &collectionType);
// The item types the all-items tab lists.
QList<ItemType> libraryItemTypes(const QString &collectionType);

// Applies the user's filter: play state then "IsFavorite" as `Filters`, genres, tags and studios
// by id, years by name, official ratings by name (the request joins them with "|").
void applyFilter(ItemListQuery &query, const ViewFilterData &filter);

struct SortMenu
{
    QList<SortBy> keys;   // empty: no sort menu
    SortBy defaultKey = SortBy::sortName;
    SortOrder defaultOrder = SortOrder::descending;   // also the order of a newly picked key
};

// The lists a page can show.
enum class ListKind { all,
                      resume,
                      genre,
                      tag,
                      favorite,
                      boxSet,
                      folder,
                      filtered };

// One list: what it is, its sort and filter now.
struct ListSpec
{
    ListKind kind = ListKind::all;
    QString libraryId;                  // library tabs
    QString collectionType;             // library tabs
    std::optional<ViewFilter> filter;   // filtered lists
    SortBy sortBy = SortBy::dateCreated;
    SortOrder sortOrder = SortOrder::descending;
    ViewFilterData userFilter;
};

SortMenu sortMenu(const ListSpec &spec);
// The tab under which the list's choices are stored, and the storage id.
ViewTab storageTab(const ListSpec &spec);
QString storageId(const ListSpec &spec);
// Whether the list's bar has a filter button / cover type toggle / sort menu.
bool hasFilter(const ListSpec &spec);
bool hasCoverType(const ListSpec &spec);
// Which sections of the filter sheet are offered.
bool offersFavoriteSection(const ListSpec &spec);
bool offersGenreSection(const ListSpec &spec);
bool offersTagSection(const ListSpec &spec);
bool offersStudioSection(const ListSpec &spec);

// Jellyfin's favourite persons come from /Persons, 500 a page, by name.
bool isJellyfinFavoritePeople(const ListSpec &spec, bool isJellyfin);
inline constexpr int favoritePeoplePageSize = 500;

// The query of getItemList for the list (not for resume or genre, which have calls of their own).
ItemListQuery itemListQuery(const ListSpec &spec);

}   // namespace view_queries
