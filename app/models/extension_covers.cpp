/*
 * Turns an item's data into what cover tiles show and do: badges, captions, routes, menus and play
 * state, and computes the layout and scrolling of the rows and grids that hold them. posterRoles
 * and episodeRoles gather the badge, caption and navigation results into variant maps, replacing
 * missing values by an empty text or -1. The layout and scroll functions work on plain numbers,
 * with SliverGridDelegate producing the GridLayout that then answers questions about indexes and
 * offsets. Apart from ClickThrottle, which remembers its last accepted click, results follow from
 * the arguments and the object's own settings.
 */
#include "models/extension_covers.h"

#include <algorithm>
#include <cmath>

#include "models/local/item_type.h"
#include "models/extension.h"

namespace {

// Material Symbols code points of the menu entries.
constexpr int checkCircleIcon = 0xF0BE;
constexpr int heartIcon = 0xE87D;
constexpr int removeCircleIcon = 0xE15C;

bool isFinite(double value)
{
    return std::isfinite(value);
}

}   // namespace

namespace CoverBadges {

// The clamp keeps a started bar visible and an almost finished one short of full: 99 unplayed of
// 100 gives 0.01, raised to 0.05, and 1 of 100 gives 0.99, lowered to 0.95. Exactly nothing
// watched stays 0.
double watchedFraction(qint64 unplayedCount, qint64 totalCount)
{
    if (totalCount == 0)
        return 0;
    const double fraction = 1.0 - double(unplayedCount) / double(totalCount);
    if (!isFinite(fraction) || fraction == 0)
        return 0;
    return std::clamp(fraction, 0.05, 0.95);
}

PlayedBadge playedBadge(const Item &item, bool hideCoverUnplayedCount)
{
    if (hideCoverUnplayedCount || !item.userData)
        return {};
    const UserData &data = *item.userData;
    // An absent unplayed count does not compare equal to 0, so missing data is not taken for
    // played. The zero count also needs a known total before it counts as played.
    if (data.played || (data.unplayedItemCount == qint64(0) && item.recursiveItemCount))
        return {PlayedMark::played, 0, 0};
    // Both counts are needed here, since the fraction can't be worked out without the total.
    if (data.unplayedItemCount && item.recursiveItemCount) {
        return {PlayedMark::unplayedCount, *data.unplayedItemCount,
                watchedFraction(*data.unplayedItemCount, *item.recursiveItemCount)};
    }
    return {};
}

bool episodePlayedMark(const Item &item)
{
    return item.userData && item.userData->played;
}

// The extra 1e-9 lets a product that falls a hair under a half still round up. 7.25 becomes 72.5,
// then 73 tenths, shown as 7.3; a whole 8 shows as 8.0.
std::optional<QString> ratingText(const Item &item, bool showCoverRating)
{
    if (!showCoverRating || !item.communityRating || !isFinite(*item.communityRating))
        return std::nullopt;
    // Halves up on the decimal digit, which "%.1f" would not do for 7.25.
    const double tenths = std::floor(*item.communityRating * 10 + 0.5 + 1e-9);
    return QString::number(tenths / 10, 'f', 1);
}

// Each group (dynamic range, frame rate, resolution, bitrate) adds at most one tag, the best found
// over all versions. The tags of one item may therefore come from different versions. Their order
// in the list is the order of the blocks below.
QStringList qualityTags(const Item &item)
{
    QStringList tags;
    if (!item.mediaSources || item.mediaSources->isEmpty())
        return tags;
    const QList<MediaSource> &sources = *item.mediaSources;
    const auto any = [&sources](bool (MediaSource::*test)() const) {
        return std::any_of(sources.begin(), sources.end(), [test](const MediaSource &s) { return (s.*test)(); });
    };
    if (any(&MediaSource::isDolbyVision))
        tags << QStringLiteral("DoVi");
    else if (any(&MediaSource::isHDR))
        tags << QStringLiteral("HDR");

    // Stays empty unless some version counts as high frame rate, so ordinary rates add no tag.
    std::optional<qint64> frameRate;
    for (const MediaSource &source : sources) {
        if (source.isHighFrameRate())
            frameRate = std::max(frameRate.value_or(0), source.getFrameRate());
    }
    if (frameRate)
        tags << QString::number(*frameRate) + QStringLiteral("Hz");

    if (any(&MediaSource::is8K))
        tags << QStringLiteral("8K");
    else if (any(&MediaSource::is4K))
        tags << QStringLiteral("4K");
    else if (any(&MediaSource::is1080p))
        tags << QStringLiteral("1080P");

    qint64 bitrate = 0;
    for (const MediaSource &source : sources)
        bitrate = std::max(bitrate, source.bitrate);
    // Position 2 fixes the unit to Mbps whatever the size: 25,000,000 is divided by 1024 twice,
    // giving about 23.8.
    if (bitrate > 0)
        tags << FileFormatter::readableBitRateSize(bitrate, 2);
    return tags;
}

// None means there is no saved position. A position without a usable percentage still gives 0.0,
// so the two cases stay distinct for the caller.
std::optional<double> resumeProgress(const Item &item)
{
    if (!item.userData || item.userData->playbackPositionTicks <= 0)
        return std::nullopt;
    const double percent = item.userData->playedPercentage.value_or(0);
    // The finite test comes first because clamping would let a NaN through. A percentage of 42.5
    // gives 0.425.
    return isFinite(percent) ? std::clamp(percent / 100.0, 0.0, 1.0) : 0.0;
}

}   // namespace CoverBadges

namespace CoverCaptions {

// For a start in 2019, a continuing item gives 2019- followed by presentText, and one that ended
// in 2022 gives 2019-2022. Without a status the end date is not used at all.
std::optional<QString> yearLine(const Item &item, const QString &presentText)
{
    if (!item.productionYear)
        return std::nullopt;
    const QString year = QString::number(*item.productionYear);
    if (!item.status)
        return year;
    const std::optional<int> endYear = item.endDate ? std::optional<int>(item.endDate->fields().year) : std::nullopt;
    // Tested before the status, so an end date in the starting year gives the single year even for
    // a continuing item.
    if (endYear && *endYear == *item.productionYear)
        return year;
    if (*item.status == QLatin1String("Continuing"))
        return year + u'-' + presentText;
    // An ended item without an end date has no end year to show: the year alone.
    if (!endYear)
        return year;
    return year + u'-' + QString::number(*endYear);
}

// Episode 3 to 4 of season 1 reads 3-4.Name with an empty subtitle when numberedTitle is set.
// Otherwise the title is the series name and the subtitle S1E3-4 - Name. Items of other types show
// their name and year.
EpisodeCaption episodeCaption(const Item &item, bool numberedTitle)
{
    const auto episodeNumbers = [&item]() -> QString {
        // An end number without a first number is ignored.
        if (!item.indexNumber)
            return {};
        QString numbers = QString::number(*item.indexNumber);
        if (item.indexNumberEnd)
            numbers += u'-' + QString::number(*item.indexNumberEnd);
        return numbers;
    };
    if (numberedTitle) {
        const QString numbers = episodeNumbers();
        return {numbers.isEmpty() ? item.name : numbers + u'.' + item.name, {}};
    }
    if (item.type == QLatin1String("Episode")) {
        // Either part may be missing: without a season the code is E3, and with neither number the
        // subtitle is the bare name without the dash.
        QString code;
        if (item.parentIndexNumber)
            code += u'S' + QString::number(*item.parentIndexNumber);
        const QString numbers = episodeNumbers();
        if (!numbers.isEmpty())
            code += u'E' + numbers;
        const QString title = item.seriesName.value_or(item.name);
        return {title, code.isEmpty() ? item.name : code + QStringLiteral(" - ") + item.name};
    }
    return {item.name, item.productionYear ? QString::number(*item.productionYear) : QString()};
}

}   // namespace CoverCaptions

namespace CoverNavigation {

namespace {

CoverRoute itemRoute(const QString &path)
{
    return {path, RouteArgument::item, {}};
}

CoverRoute filterRoute(Json filter)
{
    return {QStringLiteral("/view/filter"), RouteArgument::viewFilter, std::move(filter)};
}

// The parentId key is present even without a parent, holding JSON null.
Json parentFilter(int type, const QString &name, const QString &id, const std::optional<QString> &parentId)
{
    Json filter = Json::object();
    filter["type"] = type;
    filter["name"] = name.toStdString();
    filter["id"] = id.toStdString();
    filter["parentId"] = parentId ? Json(parentId->toStdString()) : Json(nullptr);
    return filter;
}

}   // namespace

Json tagViewFilter(const QString &name, const QString &id, const std::optional<QString> &parentId)
{
    return parentFilter(1, name, id, parentId);
}

Json genreViewFilter(const QString &name, const QString &id, const std::optional<QString> &parentId)
{
    return parentFilter(2, name, id, parentId);
}

// Unlike the tag and genre filters, this one has no parentId key.
Json folderViewFilter(const QString &name, const QString &id)
{
    Json filter = Json::object();
    filter["type"] = 3;
    filter["name"] = name.toStdString();
    filter["id"] = id.toStdString();
    return filter;
}

// Known kinds are settled inside the switch. With no default case there, a kind added to the enum
// without a case of its own would drop through to the live TV test below.
CoverRoute itemCoverRoute(const Item &item)
{
    const std::optional<ItemType> kind = ItemTypes::formType(item.type);
    if (kind) {
        switch (*kind) {
        case ItemType::series:
            return itemRoute(QStringLiteral("/series"));
        case ItemType::season:
            return itemRoute(QStringLiteral("/season"));
        case ItemType::episode:
        case ItemType::movie:
        case ItemType::video:
        case ItemType::tvChannel:
        case ItemType::musicVideo:
            return itemRoute(QStringLiteral("/playbackInfo"));
        case ItemType::folder:
            return filterRoute(folderViewFilter(item.name, item.id));
        case ItemType::boxSet:
            return itemRoute(QStringLiteral("/boxSet"));
        case ItemType::tag:
            return filterRoute(tagViewFilter(item.name, item.id, item.parentId));
        case ItemType::genre:
            return filterRoute(genreViewFilter(item.name, item.id, item.parentId));
        case ItemType::person:
            // The person page is given the id alone, not the whole item.
            return {QStringLiteral("/people"), RouteArgument::itemId, {}};
        case ItemType::collectionFolder:
            return itemRoute(QStringLiteral("/view"));
        case ItemType::playlist:
        case ItemType::musicAlbum:
        case ItemType::audio:
        case ItemType::photo:
        case ItemType::game:
        case ItemType::studio:
            // An empty path means the cover leads nowhere. Returning here also keeps these kinds
            // away from the live TV test.
            return {};
        }
    }
    // Reached when the type is not one formType knows; the collection type then decides.
    if (item.collectionType == QStringLiteral("livetv"))
        return itemRoute(QStringLiteral("/view"));
    return {};
}

CoverRoute episodeCoverRoute(const Item &)
{
    return itemRoute(QStringLiteral("/playbackInfo"));
}

// Box sets and people can be favourites but get no played entry. Unknown types and the remaining
// kinds get an empty menu.
QList<MenuEntry> itemCoverMenu(const Item &item)
{
    const std::optional<ItemType> kind = ItemTypes::formType(item.type);
    if (!kind)
        return {};
    switch (*kind) {
    case ItemType::episode:
    case ItemType::movie:
    case ItemType::series:
    case ItemType::season:
    case ItemType::video:
        return {MenuEntry::favorite, MenuEntry::played};
    case ItemType::boxSet:
    case ItemType::person:
        return {MenuEntry::favorite};
    default:
        return {};
    }
}

QList<MenuEntry> episodeCoverMenu(bool showRemoveFromResume, bool isJellyfin)
{
    QList<MenuEntry> entries;
    // Removing from the resume list comes first when offered, and is left out on Jellyfin even if
    // the caller asks for it.
    if (showRemoveFromResume && !isJellyfin)
        entries << MenuEntry::deleteResume;
    entries << MenuEntry::favorite << MenuEntry::played;
    return entries;
}

// The text key names what choosing the entry will do, while filled reflects the present state: a
// played item gets markUnplayed with a filled icon. Missing user data counts as not played and not
// a favourite.
MenuEntryLook menuEntryLook(MenuEntry entry, const Item &item)
{
    switch (entry) {
    case MenuEntry::played:
        if (item.userData && item.userData->played)
            return {QStringLiteral("markUnplayed"), checkCircleIcon, true, false};
        return {QStringLiteral("markPlayed"), checkCircleIcon, false, false};
    case MenuEntry::favorite:
        if (item.userData && item.userData->isFavorite)
            return {QStringLiteral("removeFromFavorites"), heartIcon, true, true};
        return {QStringLiteral("addToFavorites"), heartIcon, false, false};
    case MenuEntry::deleteResume:
        return {QStringLiteral("removeFromContinueWatching"), removeCircleIcon, false, false};
    }
    return {};
}

}   // namespace CoverNavigation

namespace PlayButtonValues {

// The fraction is given even when there is no saved position, unlike resumeProgress, which then
// returns none.
PlayButtonState playButton(const Item &item)
{
    if (!item.userData)
        return {};
    const double percent = item.userData->playedPercentage.value_or(0);
    return {item.userData->playbackPositionTicks > 0,
            isFinite(percent) ? std::clamp(percent / 100.0, 0.0, 1.0) : 0.0};
}

}   // namespace PlayButtonValues

namespace CoverRoles {

namespace {

// The integer test must come before the general number test, which integers pass too; otherwise a
// filter's type 3 would arrive as 3.0. Null, arrays and objects all become a null variant.
QVariant jsonScalar(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QVariant::fromValue(value.get<qint64>());
    if (value.is_number())
        return value.get<double>();
    if (value.is_boolean())
        return value.get<bool>();
    return QVariant::fromValue(nullptr);
}

QVariantList menuList(const QList<CoverNavigation::MenuEntry> &entries, const Item &item)
{
    QVariantList list;
    for (CoverNavigation::MenuEntry entry : entries) {
        const CoverNavigation::MenuEntryLook look = CoverNavigation::menuEntryLook(entry, item);
        list << QVariantMap{{QStringLiteral("entry"), int(entry)},
                            {QStringLiteral("textKey"), look.textKey},
                            {QStringLiteral("icon"), look.icon},
                            {QStringLiteral("filled"), look.filled},
                            {QStringLiteral("critical"), look.critical}};
    }
    return list;
}

// An empty text stands for a route without an argument.
QString argumentKind(CoverNavigation::RouteArgument argument)
{
    switch (argument) {
    case CoverNavigation::RouteArgument::item:
        return QStringLiteral("item");
    case CoverNavigation::RouteArgument::itemId:
        return QStringLiteral("itemId");
    case CoverNavigation::RouteArgument::viewFilter:
        return QStringLiteral("viewFilter");
    case CoverNavigation::RouteArgument::none:
        break;
    }
    return {};
}

}   // namespace

// A route that carries no filter ends here with an empty map, as its JSON value is not an object.
// Only one level is converted, since nested values turn into null.
QVariantMap viewFilterMap(const Json &filter)
{
    QVariantMap map;
    if (!filter.is_object())
        return map;
    for (auto it = filter.begin(); it != filter.end(); ++it)
        map.insert(QString::fromStdString(it.key()), jsonScalar(it.value()));
    return map;
}

// The keys are the same for every item: an absent rating or year line becomes an empty text
// instead of leaving its key out. The mark is passed as the enum's number, so reordering
// PlayedMark changes what readers of playedMark see.
QVariantMap posterRoles(const Item &item, const CoverSettings &settings, const QString &presentText)
{
    const CoverBadges::PlayedBadge badge = CoverBadges::playedBadge(item, settings.hideCoverUnplayedCount);
    const CoverNavigation::CoverRoute route = CoverNavigation::itemCoverRoute(item);
    return {
        {QStringLiteral("playedMark"), int(badge.mark)},
        {QStringLiteral("unplayedCount"), badge.unplayedCount},
        {QStringLiteral("watchedFraction"), badge.watchedFraction},
        {QStringLiteral("rating"), CoverBadges::ratingText(item, settings.showCoverRating).value_or(QString())},
        {QStringLiteral("qualityTags"), CoverBadges::qualityTags(item)},
        {QStringLiteral("yearLine"), CoverCaptions::yearLine(item, presentText).value_or(QString())},
        {QStringLiteral("folderMark"), item.type == QLatin1String("Folder")},
        {QStringLiteral("personGlyph"), item.type == QLatin1String("Person")},
        {QStringLiteral("fitContain"), item.type == QLatin1String("TvChannel")},
        {QStringLiteral("routePath"), route.path},
        {QStringLiteral("routeArgumentKind"), argumentKind(route.argument)},
        {QStringLiteral("viewFilter"), viewFilterMap(route.viewFilter)},
        {QStringLiteral("menuEntries"), menuList(CoverNavigation::itemCoverMenu(item), item)},
    };
}

// Here playedMark is a truth value, not the enum number posterRoles stores under the same key. For
// resumeProgress, -1 means no saved position, because 0 is a real progress value.
QVariantMap episodeRoles(const Item &item, bool numberedTitle, bool showRemoveFromResume, bool isJellyfin)
{
    const CoverCaptions::EpisodeCaption caption = CoverCaptions::episodeCaption(item, numberedTitle);
    return {
        {QStringLiteral("title"), caption.title},
        {QStringLiteral("subtitle"), caption.subtitle},
        {QStringLiteral("playedMark"), CoverBadges::episodePlayedMark(item)},
        {QStringLiteral("resumeProgress"), CoverBadges::resumeProgress(item).value_or(-1.0)},
        {QStringLiteral("fitContain"), item.type == QLatin1String("TvChannel")},
        {QStringLiteral("routePath"), CoverNavigation::episodeCoverRoute(item).path},
        {QStringLiteral("menuEntries"),
         menuList(CoverNavigation::episodeCoverMenu(showRemoveFromResume, isJellyfin), item)},
    };
}

}   // namespace CoverRoles

namespace ServerAvatar {

// The order is the order of preference. The logo needs nothing from the server entry, so the list
// has at least one source.
QList<Source> sources(const EmbyServer &server)
{
    QList<Source> chain;
    if (server.iconUrl() && !server.iconUrl()->isEmpty())
        chain << Source::icon;
    if (server.avatarTag() && !server.avatarTag()->isEmpty())
        chain << Source::avatar;
    chain << Source::logo;
    return chain;
}

QString logoUrl(bool isJellyfin)
{
    return isJellyfin ? QStringLiteral("qrc:/res/icon/jellyfin.png") : QStringLiteral("qrc:/res/icon/emby.png");
}

}   // namespace ServerAvatar

namespace CoverGeometry {

// Finds how many tiles of at least minItemWidth fit, then widens them to fill the row. A width of
// 1000 with insets 40, minimum 150 and spacing 10 leaves 960; 970 / 160 gives 6 tiles of (960 -
// 50) / 6, about 151.7. The scale is applied last, so it changes the tile width but not the count.
RowTiles rowTiles(double availableWidth, double minItemWidth, double spacing, double coverScale, double insets)
{
    const double inner = availableWidth - insets;
    int count = 1;
    if (minItemWidth + spacing > 0) {
        const double fits = std::floor((inner + spacing) / (minItemWidth + spacing));
        // A NaN or infinite result keeps the single tile, and the cap keeps the conversion to int
        // in range.
        if (isFinite(fits) && fits > 1)
            count = int(std::min(fits, 100000.0));
    }
    const double width = (inner - (count - 1) * spacing) / count * coverScale;
    return {count, std::max(0.0, width)};
}

double itemCoverCaptionHeight(int maxLines, bool showYear, double textScale)
{
    return (maxLines * 28 + (showYear ? 20 : 0)) * textScale;
}

// The 56 is two title lines of 28, so this must change together with itemCoverCaptionHeight.
double itemCoverGridExtra(bool showYear, double textScale)
{
    return (56 + (showYear ? 20 : 0)) * textScale;
}

double episodeCaptionHeight(bool numberedTitle, double textScale)
{
    return (numberedTitle ? 28 : 44) * textScale;
}

// Needs at least one column, as it divides by columns. With 3 columns, index 7 is in row 2, column
// 1, both counted from 0.
TileGeometry GridLayout::geometryForChildIndex(int index) const
{
    const int row = index / columns;
    const int column = index % columns;
    return {row * (mainAxisSpacing + tileMainAxisExtent), column * (crossAxisSpacing + tileCrossAxisExtent),
            tileMainAxisExtent, tileCrossAxisExtent};
}

// Gives the first index of the row the offset falls in. With 4 columns and a stride of 110, offset
// 250 is in row 2, so the answer is 8. The gap below a row counts as part of that row.
int GridLayout::firstChildIndexForScrollOffset(double scrollOffset) const
{
    const double stride = tileMainAxisExtent + mainAxisSpacing;
    if (stride <= 0 || scrollOffset <= 0)
        return 0;
    return int(std::floor(scrollOffset / stride)) * columns;
}

// A row that starts exactly at the offset is left out: with 4 columns and a stride of 110, offset
// 220 gives row 1 and index 7, while 221 gives row 2 and index 11. The count caps the result, and
// an empty grid gives -1.
int GridLayout::lastChildIndexForScrollOffset(double scrollOffset, int count) const
{
    if (count <= 0)
        return -1;
    const double stride = tileMainAxisExtent + mainAxisSpacing;
    int row = 0;
    if (stride > 0 && scrollOffset > 0)
        row = int(std::ceil(scrollOffset / stride)) - 1;
    return std::min(count - 1, (std::max(row, 0) + 1) * columns - 1);
}

double GridLayout::scrollExtent(int count) const
{
    if (count <= 0)
        return 0;
    // Rounds up so that a partly filled row counts: 10 items in 4 columns take 3 rows. Spacing is
    // added between rows only, here twice.
    const int rows = (count + columns - 1) / columns;
    return rows * tileMainAxisExtent + (rows - 1) * mainAxisSpacing;
}

GridLayout SliverGridDelegate::layout(double crossAxisExtent) const
{
    // One column is the lower limit, which the divisions in GridLayout rely on.
    int columns = 1;
    if (maxCrossAxisExtent + crossAxisSpacing > 0) {
        const double fits = std::floor((crossAxisExtent + crossAxisSpacing) / (maxCrossAxisExtent + crossAxisSpacing));
        if (isFinite(fits) && fits > 1)
            columns = int(std::min(fits, 100000.0));
    }
    const double cross = std::max(0.0, (crossAxisExtent - (columns - 1) * crossAxisSpacing) / columns);
    // The extra is added after the aspect ratio, so it doesn't grow with the tile: 150 wide at
    // ratio 0.75 gives 200 plus the extra. A ratio of 0 or less leaves the extra alone.
    const double main = (childAspectRatio > 0 ? cross / childAspectRatio : 0) + mainAxisExtra;
    return {columns, main, cross, mainAxisSpacing, crossAxisSpacing};
}

std::optional<double> jumpToIndexOffset(int index, int count, double tileWidth, double leftInset,
                                        double rightInset, double spacing, double viewportWidth)
{
    if (index < 0 || index >= count || !(tileWidth > 0))
        return std::nullopt;
    // Centres the tile in the viewport. With index 5, width 100, spacing 10, left inset 20 and
    // viewport 500, the tile starts at 570 and half the spare width is 200, so the target is 370.
    const double target = leftInset + index * (tileWidth + spacing) - (viewportWidth - tileWidth) / 2;
    const double limit = leftInset + rightInset + count * tileWidth + (count - 1) * spacing - viewportWidth;
    // The content is narrower than the viewport, so there is nothing to scroll. The clamp below
    // also needs a limit that is not negative.
    if (limit < 0)
        return 0.0;
    return std::clamp(target, 0.0, limit);
}

}   // namespace CoverGeometry

namespace RowScroll {

// The slack of 1 keeps a row resting a fraction away from its end from still counting as
// scrollable.
bool canScrollPrevious(double offset, double minExtent)
{
    return offset > minExtent + 1;
}
bool canScrollNext(double offset, double maxExtent)
{
    return offset < maxExtent - 1;
}

// Moves by 60% of the viewport, so part of the old view stays in sight. At the end it overshoots
// by 10%: with viewport 1000 and maximum 1500, offset 200 goes to 800, but offset 1000 goes to
// 1600. settledOffset brings such a value back into range.
double nextTarget(double offset, double maxExtent, double viewportWidth)
{
    const double target = offset + 0.6 * viewportWidth;
    return target >= maxExtent ? maxExtent + 0.1 * viewportWidth : target;
}

double previousTarget(double offset, double minExtent, double viewportWidth)
{
    const double target = offset - 0.6 * viewportWidth;
    return target <= minExtent ? minExtent - 0.1 * viewportWidth : target;
}

double settledOffset(double offset, double minExtent, double maxExtent)
{
    // The inner maximum keeps the bounds in order when maxExtent is below minExtent, as std::clamp
    // requires.
    return std::clamp(offset, minExtent, std::max(minExtent, maxExtent));
}

// Only accepted clicks restart the interval, so steady clicking still gets through once per
// interval. A time earlier than the last accepted one is let through, so a clock set back can't
// block clicks.
bool ClickThrottle::accept(qint64 nowMs)
{
    if (_lastAcceptedMs && nowMs - *_lastAcceptedMs < intervalMs && nowMs >= *_lastAcceptedMs)
        return false;
    _lastAcceptedMs = nowMs;
    return true;
}

}   // namespace RowScroll

namespace LoadMore {

// Offset 0 is ruled out first because a list too short to scroll has its maximum there too;
// loadToFillView handles that case.
bool loadOnScroll(double offset, double maxExtent, bool isLoadingMore)
{
    if (isLoadingMore || offset == 0)
        return false;
    return offset == maxExtent;
}

// Requiring items from the last page ends the chain of loads once a page comes back empty, even if
// the view is still not full.
bool loadToFillView(bool canScroll, bool lastPageBroughtItems, bool isLoadingMore, bool isRefreshing)
{
    return !canScroll && lastPageBroughtItems && !isLoadingMore && !isRefreshing;
}

}   // namespace LoadMore
