/*
 * Answers what a tile shows, which picture it loads, where a click leads and how large it is
 * drawn. Item and server arguments arrive as loose QVariants and go through toItem and toServerId
 * first; one that does not convert gives empty values, false or no action instead of an error. The
 * computing is left to CoverRoles, CoverNavigation, CoverGeometry and EmbyUrls, and fromRoles
 * copies the role maps into the gadgets QML reads. Besides pointers to its three collaborators,
 * the object keeps only three settings, which _readSettings copies whenever the configuration
 * changes.
 */
#include "cover_tiles.h"

#include <QJsonDocument>
#include <QJSValue>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMetaProperty>
#include <QUrl>

#include <cmath>

#include "common/cache/image_provider.h"
#include "common/global/app_config_cubit.h"
#include "common/network/emby_urls.h"
#include "common/network/server_directory.h"
#include "common/router/app_router.h"
#include "common/state/item_cubit.h"
#include "s.h"
#include "models/extension_covers.h"

Q_LOGGING_CATEGORY(lcCoverTiles, "zelvo.covers")

namespace {

// Falls back to the English word when the translation lookup throws, so a tile can still be built
// without it.
QString presentText()
{
    try {
        return S::current().now();
    } catch (const std::exception &) {
        return QStringLiteral("Present");
    }
}

// A key missing from an entry's map gives 0, the empty text or false, since QVariantMap::value
// returns an invalid variant for it.
QList<CoverMenuEntry> menuEntries(const QVariantList &entries)
{
    QList<CoverMenuEntry> list;
    for (const QVariant &entry : entries) {
        const QVariantMap map = entry.toMap();
        list << CoverMenuEntry{.entry = map.value(QStringLiteral("entry")).toInt(),
                               .textKey = map.value(QStringLiteral("textKey")).toString(),
                               .icon = map.value(QStringLiteral("icon")).toInt(),
                               .filled = map.value(QStringLiteral("filled")).toBool(),
                               .critical = map.value(QStringLiteral("critical")).toBool()};
    }
    return list;
}

// A tile's record from the roles of CoverRoles, by property name; the menu entries take their
// own record. A role the record lacks, or of another type, is a fault of this file: it stops a
// debug build.
template <class Values>
Values fromRoles(const QVariantMap &roles)
{
    Values values;
    const QMetaObject &meta = Values::staticMetaObject;
    for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
        // Roles are matched to the gadget's properties by spelling alone, so renaming a Q_PROPERTY
        // means renaming the role key as well.
        const int index = meta.indexOfProperty(it.key().toLatin1().constData());
        Q_ASSERT_X(index >= 0, "fromRoles", qPrintable(it.key()));
        // Reached only where assertions are compiled out: the role is skipped and the other fields
        // are still filled.
        if (index < 0)
            continue;
        const QMetaProperty property = meta.property(index);
        // The menu arrives as a list of maps, which Qt cannot turn into a list of CoverMenuEntry
        // by itself, so this one property type is converted by hand.
        const QVariant value = property.metaType() == QMetaType::fromType<QList<CoverMenuEntry>>()
            ? QVariant::fromValue(menuEntries(it.value().toList()))
            : it.value();
        const bool written = property.writeOnGadget(&values, value);
        Q_ASSERT_X(written, "fromRoles", qPrintable(it.key()));
        // Q_ASSERT_X vanishes in a release build, which would leave the variable unused.
        Q_UNUSED(written);
    }
    return values;
}

}   // namespace

CoverTiles::CoverTiles(QObject *parent)
    : CoverTiles(AppConfigCubit::instance(), AppRouter::instance(), &ItemCubit::instance(), parent)
{
}

// Each of the three pointers may be null: without settings the defaults apply, without a router
// clicks return false, and without an item holder menu entries do nothing.
CoverTiles::CoverTiles(AppConfigCubit *settings, AppRouter *router, ItemCubit *items, QObject *parent)
    : QObject(parent), _settings(settings), _router(router), _items(items)
{
    if (_settings)
        connect(_settings, &CubitBase::stateChanged, this, &CoverTiles::_readSettings);
    // stateChanged reports later changes only, so the present state is read once here.
    _readSettings();
}

void CoverTiles::_readSettings()
{
    const AppConfig config = _settings ? _settings->state() : AppConfig();
    // A scale of zero or below counts as 1.0, so tiles cannot shrink to nothing.
    const double scale = config.coverScale > 0 ? config.coverScale : 1.0;
    // A configuration change that leaves these three values as they were emits nothing, which
    // spares the bindings of all tiles a new evaluation.
    if (scale == _coverScale && config.showCoverRating == _showCoverRating
        && config.hideCoverUnplayedCount == _hideCoverUnplayedCount)
        return;
    _coverScale = scale;
    _showCoverRating = config.showCoverRating;
    _hideCoverUnplayedCount = config.hideCoverUnplayedCount;
    emit settingsChanged();
}

// Tries the cheapest form first: an Item is returned as it is, a script value is unwrapped and
// sent through the same checks again, and a map or JSON object is written out as compact JSON text
// and parsed by Item::fromJson. The detour through text is needed because fromJson takes the
// application's own Json type, not Qt's.
std::optional<Item> CoverTiles::toItem(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Item>())
        return value.value<Item>();
    // A JS object handed from QML arrives as a script value.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return toItem(value.value<QJSValue>().toVariant());
    QJsonObject object;
    if (value.typeId() == QMetaType::QVariantMap)
        object = QJsonObject::fromVariantMap(value.toMap());
    else if (value.typeId() == QMetaType::QJsonObject)
        object = value.toJsonObject();
    else
        return std::nullopt;
    // Parsing and reading both report bad input by throwing. The exception must not travel on into
    // the QML engine that called, so it ends here as a warning and no item.
    try {
        return Item::fromJson(json::parse(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    } catch (const std::exception &error) {
        qCWarning(lcCoverTiles) << "Not an item:" << error.what();
        return std::nullopt;
    }
}

// Text that holds a number is accepted too: "12" gives 12, while "abc", null and undefined give
// none. Zero is a valid result, which is why the answer is an optional.
std::optional<qint64> CoverTiles::toServerId(const QVariant &value)
{
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    if (!value.isValid() || value.isNull() || !ok)
        return std::nullopt;
    return id;
}

// The order of the names is kept, because the caller passes them as a priority list.
QList<ImageType> CoverTiles::toImageTypes(const QStringList &names)
{
    QList<ImageType> types;
    for (const QString &name : names) {
        if (name == QLatin1String("primary"))
            types << ImageType::primary;
        else if (name == QLatin1String("backdrop"))
            types << ImageType::backdrop;
        else if (name == QLatin1String("thumb"))
            types << ImageType::thumb;
        else if (name == QLatin1String("logo"))
            types << ImageType::logo;
    }
    return types;
}

// An id that does not convert is passed on as an empty optional, so callers have one result to
// check for both a bad id and an unknown server.
std::optional<EmbyServer> CoverTiles::_server(const QVariant &serverId) const
{
    return ServerDirectory::serverByIdMaybe(toServerId(serverId));
}

QString CoverTiles::itemId(const QVariant &item) const
{
    const std::optional<Item> value = toItem(item);
    return value ? value->id : QString();
}

QString CoverTiles::itemName(const QVariant &item) const
{
    const std::optional<Item> value = toItem(item);
    return value ? value->name : QString();
}

PosterTileValues CoverTiles::posterValues(const QVariant &item, bool showCoverRating,
                                          bool hideCoverUnplayedCount) const
{
    const std::optional<Item> value = toItem(item);
    if (!value)
        return {};
    // The braces fill the settings by position, hideCoverUnplayedCount first, the reverse of this
    // method's parameters. Both are bool, so swapping them would compile without complaint.
    auto values = fromRoles<PosterTileValues>(
        CoverRoles::posterRoles(*value, {hideCoverUnplayedCount, showCoverRating}, presentText()));
    // The name comes straight from the item and is set last, after the roles have been copied.
    values.name = value->name;
    return values;
}

EpisodeTileValues CoverTiles::episodeValues(const QVariant &item, bool numberedTitle, bool showRemoveFromResume,
                                            const QVariant &serverId) const
{
    const std::optional<Item> value = toItem(item);
    if (!value)
        return {};
    // serverId serves only to tell whether the server is Jellyfin; an unknown server counts as not
    // being one.
    auto values = fromRoles<EpisodeTileValues>(
        CoverRoles::episodeRoles(*value, numberedTitle, showRemoveFromResume, isJellyfin(serverId)));
    values.name = value->name;
    return values;
}

CoverPlayButton CoverTiles::playButton(const QVariant &item) const
{
    // Something that is not an item gets the default state, so the tile still has a button to
    // draw.
    const std::optional<Item> value = toItem(item);
    const PlayButtonValues::PlayButtonState state = value ? PlayButtonValues::playButton(*value)
                                                          : PlayButtonValues::PlayButtonState();
    return {.resume = state.resume, .fill = state.fill};
}

bool CoverTiles::isJellyfin(const QVariant &serverId) const
{
    const std::optional<EmbyServer> server = _server(serverId);
    return server && server->isJellyfin();
}

QString CoverTiles::imageSource(const QVariant &serverId, const QVariant &item, const QStringList &imagePriority,
                                double width, double height) const
{
    const std::optional<Item> value = toItem(item);
    const std::optional<EmbyServer> server = _server(serverId);
    if (!value || !server)
        return {};
    QList<ImageType> types = toImageTypes(imagePriority);
    // Also reached when every given name was unknown, not only when the list was empty.
    if (types.isEmpty())
        types = {ImageType::primary, ImageType::backdrop, ImageType::thumb};
    // Gives no size for zero, negative, NaN and infinite values, as a tile may have before it is
    // laid out; 199.8 becomes 199. Writing the test as !(v > 0) catches NaN, for which v <= 0
    // would be false.
    const auto whole = [](double v) -> std::optional<double> {
        if (!(v > 0) || !std::isfinite(v))
            return std::nullopt;
        return std::trunc(v);
    };
    // The leading :: is required: inside the class the plain name finds this method and hides the
    // free function.
    return ::imageSource(EmbyUrls::getImageUrl(*server, *value, types, whole(width), whole(height)));
}

bool CoverTiles::openPoster(const QVariant &serverId, const QVariant &item)
{
    const std::optional<Item> value = toItem(item);
    const std::optional<qint64> id = toServerId(serverId);
    if (!value || !id || !_router)
        return false;
    const CoverNavigation::CoverRoute route = CoverNavigation::itemCoverRoute(*value);
    if (route.isNone())
        return false;
    try {
        // The table decides what the page receives: the whole item, only its id, or a filter map.
        // A push counts as done when the router returns a non-null result.
        switch (route.argument) {
        case CoverNavigation::RouteArgument::item:
            return _router->pushItem(route.path, *id, *value) != nullptr;
        case CoverNavigation::RouteArgument::itemId:
            return _router->pushText(route.path, *id, value->id) != nullptr;
        case CoverNavigation::RouteArgument::viewFilter:
            return _router->pushViewFilter(route.path, *id, CoverRoles::viewFilterMap(route.viewFilter)) != nullptr;
        case CoverNavigation::RouteArgument::none:
            return false;
        }
    } catch (const std::exception &error) {
        // A throwing router is logged, and control then falls through to the final return, so the
        // click reports false.
        qCWarning(lcCoverTiles) << "Cannot open" << route.path << ":" << error.what();
    }
    return false;
}

bool CoverTiles::openEpisode(const QVariant &serverId, const QVariant &item)
{
    const std::optional<Item> value = toItem(item);
    const std::optional<qint64> id = toServerId(serverId);
    if (!value || !id || !_router)
        return false;
    const CoverNavigation::CoverRoute route = CoverNavigation::episodeCoverRoute(*value);
    if (route.isNone())
        return false;
    try {
        // Unlike openPoster there is no choice of argument here: the whole item is handed over for
        // every route.
        return _router->pushItem(route.path, *id, *value) != nullptr;
    } catch (const std::exception &error) {
        qCWarning(lcCoverTiles) << "Cannot open" << route.path << ":" << error.what();
    }
    return false;
}

void CoverTiles::runMenuEntry(const QVariant &serverId, const QVariant &item, int entry)
{
    const std::optional<Item> value = toItem(item);
    const std::optional<EmbyServer> server = _server(serverId);
    // The server itself is needed, not just its id, so an id the directory does not know ends here
    // without any request.
    if (!value || !server || !_items)
        return;
    // Not awaited: the holder reports failures itself, and every list follows its effects.
    switch (entry) {
    case DeleteResume:
        _items->deleteResumeItem(*server, *value);
        break;
    case Favorite:
        _items->switchFavoriteStatus(*server, *value);
        break;
    case Played:
        _items->switchPlayedStatus(*server, *value);
        break;
    // The number comes from QML as a plain int, so a value outside Entry can arrive and is
    // ignored.
    default:
        break;
    }
}

// Applies the stored coverScale itself, so callers pass minItemWidth unscaled. QML tracks property
// reads, not what a method reads inside, so a binding that calls this must also read coverScale to
// follow its changes.
CoverRowTiles CoverTiles::rowTiles(double availableWidth, double minItemWidth, double spacing, double insets) const
{
    const CoverGeometry::RowTiles tiles = CoverGeometry::rowTiles(availableWidth, minItemWidth, spacing, _coverScale, insets);
    return {.count = tiles.count, .width = tiles.width};
}

CoverGridLayout CoverTiles::gridLayout(double crossAxisExtent, double maxCrossAxisExtent, double childAspectRatio,
                                       double mainAxisSpacing, double crossAxisSpacing, double mainAxisExtra) const
{
    const CoverGeometry::SliverGridDelegate delegate{maxCrossAxisExtent, childAspectRatio, mainAxisSpacing,
                                                     crossAxisSpacing, mainAxisExtra};
    const CoverGeometry::GridLayout layout = delegate.layout(crossAxisExtent);
    return {.columns = layout.columns, .tileWidth = layout.tileCrossAxisExtent, .tileHeight = layout.tileMainAxisExtent};
}

QVariant CoverTiles::jumpToIndexOffset(int index, int count, double tileWidth, double leftInset, double rightInset,
                                       double spacing, double viewportWidth) const
{
    const std::optional<double> offset =
        CoverGeometry::jumpToIndexOffset(index, count, tileWidth, leftInset, rightInset, spacing, viewportWidth);
    // Tests whether an offset exists, not its value: 0 is a real position and must reach QML as a
    // number, while the invalid QVariant arrives there as undefined.
    return offset ? QVariant(*offset) : QVariant();
}

// This and the two methods below pass their arguments on unchanged; coverScale is not handed to
// any of them.
double CoverTiles::itemCoverCaptionHeight(int maxLines, bool showYear) const
{
    return CoverGeometry::itemCoverCaptionHeight(maxLines, showYear);
}

double CoverTiles::itemCoverGridExtra(bool showYear) const
{
    return CoverGeometry::itemCoverGridExtra(showYear);
}

double CoverTiles::episodeCaptionHeight(bool numberedTitle) const
{
    return CoverGeometry::episodeCaptionHeight(numberedTitle);
}
