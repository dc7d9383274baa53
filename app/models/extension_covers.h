#pragma once
// What the item tiles show and do, computed from the item alone: the badges over the picture, the
// caption lines, where a click leads and which right-click entries a kind offers, the Play button's
// look, the pictures a server's avatar tries, and the arithmetic of tile rows and grids (tile widths,
// grid geometry, bringing a tile to the middle of a row, the row arrows and their click throttle,
// when a paged list asks for more).
//
// The list model's roles and the tiles' QML read these; nothing here touches a view or a clock.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

#include "models/local/emby_server.h"
#include "models/remote/item_list.h"
#include "utils/json.h"

namespace CoverBadges {

enum class PlayedMark {
    none,
    played,          // the filled check mark in a circle
    unplayedCount,   // the pie disc with the number of unplayed items
};

struct PlayedBadge
{
    PlayedMark mark = PlayedMark::none;
    qint64 unplayedCount = 0;
    double watchedFraction = 0;   // share of the pie drawn in the other accent shade, 0..1

    bool operator==(const PlayedBadge &other) const = default;
};

// The watched share of a pie: 1 − unplayed / total when the total is not 0 (else 0); a share that
// is not 0 is kept within 0.05 … 0.95 so that a sliver and a near-full pie both stay visible.
double watchedFraction(qint64 unplayedCount, qint64 totalCount);

// The played state of a poster tile: the played mark when `Played`, or when nothing is left
// unplayed of a counted total; else the unplayed-count pie when both counts are there; nothing
// without user data or while `hideCoverUnplayedCount` is on.
PlayedBadge playedBadge(const Item &item, bool hideCoverUnplayedCount);

// Landscape tiles show only the played mark, whatever `hideCoverUnplayedCount` says.
bool episodePlayedMark(const Item &item);

// The community rating with one decimal ("7.5", "8.0", halves up) when `showCoverRating` is on and
// the item has one.
std::optional<QString> ratingText(const Item &item, bool showCoverRating);

// The quality tags of the media sources, top to bottom: "DoVi" or "HDR"; the frame rate ("60Hz")
// when some first video stream runs at 45 frames a second or more; "8K", "4K" or "1080P"; the
// largest bit rate in Mbps ("12.3 Mbps"). Nothing without media sources.
QStringList qualityTags(const Item &item);

// The resume bar of a landscape tile: the played share 0..1 (0 without `PlayedPercentage`) while a
// position is saved; none at position 0, even with a percentage.
std::optional<double> resumeProgress(const Item &item);

}   // namespace CoverBadges

namespace CoverCaptions {

// The year line under a poster's title, none without `ProductionYear`: the year alone when
// `Status` is absent, when `EndDate` falls in the same year, or when an ended item has no
// `EndDate`; "2019-" and `presentText` for a continuing one; else "2019-2023".
std::optional<QString> yearLine(const Item &item, const QString &presentText);

// The two caption lines of a landscape tile.
struct EpisodeCaption
{
    QString title;
    QString subtitle;   // empty: no second line

    bool operator==(const EpisodeCaption &other) const = default;
};

// `numberedTitle`: one line "3.Pilot" or "3-4.Pilot" (the name alone without an episode number).
// An episode: the series name (its own name without one) over "S1E3 - Pilot" ("S1E3-4 - Pilot"
// for a double episode; a missing season or episode number is left out with its letter, both
// missing gives the name alone). Anything else: the name over the production year.
EpisodeCaption episodeCaption(const Item &item, bool numberedTitle);

}   // namespace CoverCaptions

namespace CoverNavigation {

// What the page pushed by a click receives after the server id.
enum class RouteArgument {
    none,         // the click does nothing
    item,         // the item itself
    itemId,       // the item's id as text
    viewFilter,   // `viewFilter`, the filter's JSON form
};

struct CoverRoute
{
    QString path;   // empty: the click does nothing
    RouteArgument argument = RouteArgument::none;
    Json viewFilter;

    bool isNone() const { return path.isEmpty(); }
};

// The navigation table of poster tiles, by the kind of the item's `Type`.
CoverRoute itemCoverRoute(const Item &item);
// A landscape tile opens the playback information page of any kind of item.
CoverRoute episodeCoverRoute(const Item &item);

// The filters' JSON forms: {"type":1,"name","id","parentId"} for a tag, 2 for a genre (parentId null
// when absent), {"type":3,"name","id"} for a folder.
Json tagViewFilter(const QString &name, const QString &id, const std::optional<QString> &parentId);
Json genreViewFilter(const QString &name, const QString &id, const std::optional<QString> &parentId);
Json folderViewFilter(const QString &name, const QString &id);

// Right-click entries, top to bottom.
enum class MenuEntry {
    deleteResume,   // Remove from Continue Watching
    favorite,       // Add to / Remove from Favorites
    played,         // Mark Played / Mark Unplayed
};

// Poster tiles: favourite and played for episodes, movies, series, seasons and videos; favourite
// alone for collections and people; nothing for any other kind.
QList<MenuEntry> itemCoverMenu(const Item &item);
// Landscape tiles: the remove entry only when the row offers it and the server is not Jellyfin
// (Jellyfin has no call for it), then favourite and played.
QList<MenuEntry> episodeCoverMenu(bool showRemoveFromResume, bool isJellyfin);

// The line of an entry as the item's user data reads when the menu is built.
struct MenuEntryLook
{
    QString textKey;   // message key: markPlayed, markUnplayed, addToFavorites, ...
    int icon = 0;      // Material Symbols code point
    bool filled = false;
    bool critical = false;   // drawn in the theme's critical colour (a filled heart)

    bool operator==(const MenuEntryLook &other) const = default;
};
MenuEntryLook menuEntryLook(MenuEntry entry, const Item &item);

}   // namespace CoverNavigation

namespace PlayButtonValues {

struct PlayButtonState
{
    bool resume = false;   // a position is saved: "Resume" and the resume symbol
    double fill = 0;       // share of the fill drawn in the other accent shade, 0..1

    bool operator==(const PlayButtonState &other) const = default;
};

// resume = `PlaybackPositionTicks` > 0; the fill shows `PlayedPercentage` even at position 0.
PlayButtonState playButton(const Item &item);

}   // namespace PlayButtonValues

namespace CoverRoles {

// The settings a tile reads at every build.
struct CoverSettings
{
    bool hideCoverUnplayedCount = false;
    bool showCoverRating = false;
};

// A filter's JSON form as the router takes it (a map of its keys).
QVariantMap viewFilterMap(const Json &filter);

// Everything a poster tile shows and does, by role name: playedMark (0 none, 1 played, 2 count),
// unplayedCount, watchedFraction, rating ("" for none), qualityTags, yearLine ("" for none),
// folderMark, personGlyph, fitContain (TV channels), routePath ("" when a click does nothing),
// routeArgumentKind ("item", "itemId", "viewFilter" or ""), viewFilter (map), menuEntries (list of
// maps: entry, textKey, icon, filled, critical).
QVariantMap posterRoles(const Item &item, const CoverSettings &settings, const QString &presentText);

// The same for a landscape tile: title, subtitle, playedMark (bool), resumeProgress (−1: no bar),
// fitContain, routePath, menuEntries (given whether the row offers the remove entry and the server
// kind).
QVariantMap episodeRoles(const Item &item, bool numberedTitle, bool showRemoveFromResume, bool isJellyfin);

}   // namespace CoverRoles

namespace ServerAvatar {

// The pictures a server's avatar tries, in order, each taken when the one before fails: the icon
// chosen for the server (a non-empty `iconUrl`), the user's avatar (a non-empty `avatarTag`), and
// always last the logo of the server's kind.
enum class Source { icon,
                    avatar,
                    logo };
QList<Source> sources(const EmbyServer &server);
// The logo: the Jellyfin mark for a Jellyfin server, the Emby mark otherwise.
QString logoUrl(bool isJellyfin);

}   // namespace ServerAvatar

namespace CoverGeometry {

struct RowTiles
{
    int count = 1;      // whole tiles in the row's width at scale 1
    double width = 0;   // tile width, × coverScale

    bool operator==(const RowTiles &other) const = default;
};

// Tiles of a row `availableWidth` wide less `insets` (both ends together): as many tiles of at least
// `minItemWidth` as fit with `spacing` between them, at least one, sharing the width.
RowTiles rowTiles(double availableWidth, double minItemWidth, double spacing, double coverScale,
                  double insets = 32);

// Caption heights under the pictures (× the text scale): poster rows 28 a title line and 20 for the
// year; poster grids two title lines; landscape tiles 28 numbered, else 44.
double itemCoverCaptionHeight(int maxLines, bool showYear, double textScale = 1);
double itemCoverGridExtra(bool showYear, double textScale = 1);
double episodeCaptionHeight(bool numberedTitle, double textScale = 1);

struct TileGeometry
{
    double scrollOffset = 0;
    double crossAxisOffset = 0;
    double mainAxisExtent = 0;
    double crossAxisExtent = 0;

    bool operator==(const TileGeometry &other) const = default;
};

// Rows of `columns` tiles with a row stride of the tile's main extent plus the main spacing.
struct GridLayout
{
    int columns = 1;
    double tileMainAxisExtent = 0;
    double tileCrossAxisExtent = 0;
    double mainAxisSpacing = 0;
    double crossAxisSpacing = 0;

    TileGeometry geometryForChildIndex(int index) const;
    // The first tile of the row at `scrollOffset` and the last tile of the row reaching
    // `scrollOffset`, never past `count` − 1 (−1 for an empty grid).
    int firstChildIndexForScrollOffset(double scrollOffset) const;
    int lastChildIndexForScrollOffset(double scrollOffset, int count) const;
    // Height of `count` tiles: the rows and the gaps between them.
    double scrollExtent(int count) const;
};

// The poster grid's geometry: as many columns of at most `maxCrossAxisExtent` as fit, at least one,
// each tile `childAspectRatio` with `mainAxisExtra` for its caption.
struct SliverGridDelegate
{
    double maxCrossAxisExtent = 0;
    double childAspectRatio = 1;
    double mainAxisSpacing = 0;
    double crossAxisSpacing = 0;
    double mainAxisExtra = 0;

    GridLayout layout(double crossAxisExtent) const;
};

// The offset that brings tile `index` of a row to the middle of the viewport, kept within the
// row's extent (0 when the whole row fits); none for an index outside the row or before the tile
// width is known.
std::optional<double> jumpToIndexOffset(int index, int count, double tileWidth, double leftInset,
                                        double rightInset, double spacing, double viewportWidth);

}   // namespace CoverGeometry

namespace RowScroll {

// The arrows show while the row can move that way by more than a pixel.
bool canScrollPrevious(double offset, double minExtent);
bool canScrollNext(double offset, double maxExtent);

// A click moves the row by 0.6 of its viewport; a target at or past the end aims 0.1 of the
// viewport beyond it, which the row settles back onto the end.
double nextTarget(double offset, double maxExtent, double viewportWidth);
double previousTarget(double offset, double minExtent, double viewportWidth);
// Where a row at `offset` comes to rest: the offset kept within its extents.
double settledOffset(double offset, double minExtent, double maxExtent);

// Arrow clicks closer than 300 ms to the last accepted one are ignored. Times are given by the
// caller (milliseconds of a monotonic clock).
class ClickThrottle
{
public:
    static constexpr qint64 intervalMs = 300;
    // Whether a click at `nowMs` is accepted; an accepted click is remembered.
    bool accept(qint64 nowMs);

private:
    std::optional<qint64> _lastAcceptedMs;
};

}   // namespace RowScroll

namespace LoadMore {

// A scroll that lands exactly on the end of a list asks for the next page, unless one is loading or
// the list is at its start (a list shorter than its view never scrolls).
bool loadOnScroll(double offset, double maxExtent, bool isLoadingMore);

// A list that cannot scroll never lands on its end: after a page arrives or the view grows, it asks
// for the next page itself while it still cannot scroll, nothing is loading or refreshing, and the
// last page brought items.
bool loadToFillView(bool canScroll, bool lastPageBroughtItems, bool isLoadingMore, bool isRefreshing);

// The two flags of a paged list: a refresh is running, the next page is loading. Each call says
// whether it changed a flag (a change is what listeners hear).
class Flags
{
public:
    bool isRefreshing() const { return _refreshing; }
    bool isLoadingMore() const { return _loadingMore; }
    bool callRefresh() { return set(_refreshing, true); }
    bool finishRefresh() { return set(_refreshing, false); }
    bool callLoad() { return set(_loadingMore, true); }
    bool finishLoad() { return set(_loadingMore, false); }

private:
    static bool set(bool &flag, bool value)
    {
        if (flag == value)
            return false;
        flag = value;
        return true;
    }
    bool _refreshing = false;
    bool _loadingMore = false;
};

// The listener's side: it runs the page's refresh or load callback when a flag turns on, never when
// one turns off or stays as it was.
class FlagEdges
{
public:
    struct Actions
    {
        bool runRefresh = false;
        bool runLoad = false;
        bool operator==(const Actions &other) const = default;
    };
    Actions update(bool isRefreshing, bool isLoadingMore)
    {
        const Actions actions{isRefreshing && !_refreshing, isLoadingMore && !_loadingMore};
        _refreshing = isRefreshing;
        _loadingMore = isLoadingMore;
        return actions;
    }

private:
    bool _refreshing = false;
    bool _loadingMore = false;
};

}   // namespace LoadMore
