/*
 * Flattens an item into plain values for QML and carries out the actions those values lead to.
 * ItemBlockRules holds the formatting and selection rules; blockValues runs an item through them
 * and copies the results into one ItemBlockValues. QML then passes pieces of that result back,
 * such as a person, a link pair or a chapter index, to fetch a picture or open a route. Input that
 * cannot be resolved to an item or server gives an empty or false result, and exceptions from the
 * router are caught here. The only state of its own is the cover scale, kept in step with the
 * settings.
 */
#include "item_blocks.h"

#include "common/cache/image_provider.h"
#include "cover_tiles.h"

#include "common/global/app_config_cubit.h"
#include "common/global/url_opener.h"
#include "common/network/emby_urls.h"
#include "common/network/server_directory.h"
#include "common/router/app_router.h"
#include "models/local/view_filter.h"
#include "s.h"

#include <QJSValue>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrl>

#include <cmath>

Q_LOGGING_CATEGORY(lcItemBlocks, "zelvo.blocks")

namespace ItemBlockRules {

// Ten million ticks make a second, and the rest is dropped: 3,079,999,999 ticks are 307 seconds,
// shown as "05:07". Negative positions count as 0.
QString chapterTime(qint64 startPositionTicks)
{
    const qint64 totalSeconds = std::max<qint64>(0, startPositionTicks) / 10'000'000;
    const qint64 hours = totalSeconds / 3600;
    // Minutes left after the full hours: 3661 seconds are 61 minutes in all, less 60 for the one
    // hour, so 1, and the text is "01:01:01".
    const qint64 minutes = totalSeconds / 60 - hours * 60;
    const qint64 seconds = totalSeconds - (totalSeconds / 60) * 60;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (hours == 0)
        return two(minutes) + u':' + two(seconds);
    return two(hours) + u':' + two(minutes) + u':' + two(seconds);
}

QString peopleRole(const People &person, const S &s)
{
    // A role that is present but empty is returned as it is; the type labels stand in only for an
    // absent one.
    if (person.role)
        return *person.role;
    if (person.type == QLatin1String("Director"))
        return s.director();
    if (person.type == QLatin1String("Actor"))
        return s.actor();
    return {};
}

QList<People> directors(const Item &item)
{
    QList<People> result;
    if (!item.people)
        return result;
    for (const People &person : *item.people) {
        if (person.type == QLatin1String("Director"))
            result << person;
    }
    return result;
}

QString episodeLine(const Item &item)
{
    QString numbers;
    if (item.parentIndexNumber)
        numbers += u'S' + QString::number(*item.parentIndexNumber);
    // The end number is read only together with a start number. Season 2 with episodes 5 to 6
    // gives "S2E5-6 - Name". Presence is tested, not the value, so season 0 still shows as "S0".
    if (item.indexNumber) {
        numbers += u'E' + QString::number(*item.indexNumber);
        if (item.indexNumberEnd)
            numbers += u'-' + QString::number(*item.indexNumberEnd);
    }
    if (numbers.isEmpty())
        return item.name;
    return numbers + QStringLiteral(" - ") + item.name;
}

QList<NameIdPair> pairs(const Item &item, LinkKind kind)
{
    const std::optional<QList<NameIdPair>> &list = kind == LinkKind::genre ? item.genreItems
        : kind == LinkKind::studio                                         ? item.studios
                                                                           : item.tagItems;
    return list.value_or(QList<NameIdPair>{});
}

// Ids come as Json of differing types, and this makes them one text form for QML and the filters.
QString idText(const Json &id)
{
    if (id.is_string())
        return json::toQString(id);
    if (id.is_number_integer())
        return QString::number(id.get<qint64>());
    if (id.is_number_unsigned())
        return QString::number(id.get<quint64>());
    // Null becomes an empty text here; the fallback below would write it out as JSON.
    if (id.is_null())
        return {};
    return QString::fromUtf8(json::dump(id));
}

QVariantMap linkFilter(LinkKind kind, const NameIdPair &pair)
{
    const QString id = idText(pair.id);
    switch (kind) {
    case LinkKind::genre:
        return ViewFilter::genre(pair.name, id).toVariantMap();
    case LinkKind::studio:
        return ViewFilter::studio(pair.name, id).toVariantMap();
    case LinkKind::tag:
        break;
    }
    // Tags are handled after the switch so that every path returns a value. A kind added to
    // LinkKind without its own case would also end up here as a tag filter.
    return ViewFilter::tag(pair.name, id).toVariantMap();
}

LinkPicture linkPicture(const QString &linkName, bool dark)
{
    // Lower-casing first makes the match independent of how the server writes the name:
    // "TheMovieDb" and "themoviedb" both give "tmdb".
    const QString name = linkName.toLower();
    if (name == QLatin1String("imdb"))
        return {QStringLiteral("imdb"), 12};
    if (name == QLatin1String("moviedb") || name == QLatin1String("themoviedb"))
        return {QStringLiteral("tmdb"), 10};
    // The theme picks only the name; the height is 14 either way, so a view can swap the name and
    // keep the height it has.
    if (name == QLatin1String("thetvdb"))
        return {dark ? QStringLiteral("tvdbDark") : QStringLiteral("tvdbLight"), 14};
    if (name == QLatin1String("trakt"))
        return {QStringLiteral("trakt"), 14};
    return {};
}

std::optional<double> maximumSide(double side)
{
    // Infinity and NaN are tested before the cut below, so a returned side is always finite. 300.9
    // becomes 300.
    if (!std::isfinite(side) || !(side > 0))
        return std::nullopt;
    return std::trunc(side);
}

}   // namespace ItemBlockRules

namespace {

using namespace ItemBlockRules;

QList<NameIdEntry> pairList(const QList<NameIdPair> &list)
{
    QList<NameIdEntry> result;
    for (const NameIdPair &pair : list)
        result << NameIdEntry{.id = idText(pair.id), .name = pair.name};
    return result;
}

// Converts by writing the value as JSON text and parsing it again with Qt. Anything but a JSON
// object gives an empty map.
QVariantMap jsonMap(const Json &value)
{
    return QJsonDocument::fromJson(json::dump(value)).object().toVariantMap();
}

// Null when S::current() throws, so that blockValues can still fill in everything that needs no
// translated label.
const S *texts()
{
    try {
        return &S::current();
    } catch (const std::exception &) {
        return nullptr;
    }
}

}   // namespace

ItemBlocks::ItemBlocks(QObject *parent)
    : ItemBlocks(AppConfigCubit::instance(), AppRouter::instance(), parent)
{
}

ItemBlocks::ItemBlocks(AppConfigCubit *settings, AppRouter *router, QObject *parent)
    : QObject(parent), _settings(settings), _router(router)
{
    if (_settings)
        connect(_settings, &CubitBase::stateChanged, this, &ItemBlocks::_readSettings);
    // Runs without settings too. It comes after the connect, so the object starts with the current
    // scale and follows later changes.
    _readSettings();
}

void ItemBlocks::_readSettings()
{
    const double scale = _settings ? _settings->state().coverScale : 1.0;
    // A zero, negative or non-finite scale falls back to 1. This also keeps NaN out of the
    // comparison below, where it would differ from itself and signal on every call.
    const double next = std::isfinite(scale) && scale > 0 ? scale : 1.0;
    // The settings signal any state change; this lets only a new scale through to QML.
    if (next == _coverScale)
        return;
    _coverScale = next;
    emit settingsChanged();
}

// The methods here that take an item go through this, so each of them accepts a wrapped JS object
// as well.
std::optional<Item> ItemBlocks::toItem(const QVariant &given)
{
    // A JS object handed over from QML arrives wrapped; the tiles read the rest.
    if (given.metaType() == QMetaType::fromType<QJSValue>())
        return CoverTiles::toItem(given.value<QJSValue>().toVariant());
    return CoverTiles::toItem(given);
}

std::optional<qint64> ItemBlocks::toServerId(const QVariant &value)
{
    return CoverTiles::toServerId(value);
}

// Builds a fresh copy on each call, so the result does not follow later changes of the item.
// Absent optional fields become empty texts or lists.
ItemBlockValues ItemBlocks::blockValues(const QVariant &value) const
{
    const std::optional<Item> found = toItem(value);
    if (!found)
        return {};
    const Item &item = *found;
    const S *s = texts();

    QList<NameIdEntry> directorList;
    for (const People &person : directors(item))
        directorList << NameIdEntry{.id = person.id, .name = person.name};

    QList<ItemExternalLink> links;
    for (const ExternalUrl &link : item.externalUrls.value_or(QList<ExternalUrl>{})) {
        const LinkPicture picture = linkPicture(link.name, false);
        links << ItemExternalLink{.name = link.name, .url = link.url, .picture = picture.name, .pictureHeight = picture.height};
    }

    QList<ItemPerson> people;
    for (const People &person : item.people.value_or(QList<People>{})) {
        // Without texts only the role sent by the server is shown, and the director and actor
        // labels are left out.
        people << ItemPerson{.id = person.id,
                             .name = person.name,
                             .role = s ? peopleRole(person, *s) : person.role.value_or(QString()),
                             .type = person.type,
                             .primaryImageTag = person.primaryImageTag};
    }

    QList<ItemChapterEntry> chapters;
    const QList<Chapter> chapterList = item.chapters.value_or(QList<Chapter>{});
    for (int i = 0; i < chapterList.size(); ++i) {
        const Chapter &chapter = chapterList.at(i);
        // The index is the position in the item's full chapter list, and chapterImageSource and
        // chapterAt take it back as such. Filtering or sorting the entries must not renumber them.
        chapters << ItemChapterEntry{.index = i,
                                     .name = chapter.name,
                                     .time = chapterTime(chapter.startPositionTicks),
                                     .imageTag = chapter.imageTag.value_or(QString())};
    }

    // Kept apart from the text so that a view can tell an absent overview from an empty one.
    const bool hasOverview = item.overview.has_value();
    const QStringList taglines = item.taglines.value_or(QStringList{});
    // The designated initializers must keep the order in which ItemBlockValues declares its
    // members, or this does not compile.
    return {
        .id = item.id,
        .name = item.name,
        .type = item.type,
        .isEpisode = item.type == QLatin1String("Episode"),
        .isPerson = item.type == QLatin1String("Person"),
        .seriesName = item.seriesName.value_or(QString()),
        .episodeLine = episodeLine(item),
        .hasOverview = hasOverview,
        .overview = item.overview.value_or(QString()),
        .tagline = taglines.isEmpty() ? QString() : taglines.first(),
        .directors = directorList,
        .genres = pairList(pairs(item, LinkKind::genre)),
        .studios = pairList(pairs(item, LinkKind::studio)),
        .tags = pairList(pairs(item, LinkKind::tag)),
        .officialRating = item.officialRating.value_or(QString()),
        .externalUrls = links,
        .people = people,
        .chapters = chapters,
    };
}

QString ItemBlocks::linkPictureName(const QString &linkName, bool dark) const
{
    return linkPicture(linkName, dark).name;
}

QString ItemBlocks::imageSource(const QVariant &serverId, const QVariant &item, double width, double height) const
{
    const std::optional<Item> value = toItem(item);
    const std::optional<EmbyServer> server = ServerDirectory::serverByIdMaybe(toServerId(serverId));
    if (!value || !server)
        return {};
    // The primary picture leads the list of types here, unlike the backdrop in
    // DetailFrame::backdropSource. The :: reaches the free function that this member hides.
    return ::imageSource(EmbyUrls::getImageUrl(*server, *value, {ImageType::primary, ImageType::backdrop, ImageType::thumb},
                                               maximumSide(width), maximumSide(height)));
}

QString ItemBlocks::peopleImageSource(const QVariant &serverId, const ItemPerson &person, double width,
                                      double height) const
{
    const std::optional<EmbyServer> server = ServerDirectory::serverByIdMaybe(toServerId(serverId));
    if (!server)
        return {};
    // QML holds only the flattened ItemPerson, so a People with the fields needed for the picture
    // is rebuilt from it. The role is left unset.
    People value;
    value.id = person.id;
    value.name = person.name;
    value.primaryImageTag = person.primaryImageTag;
    value.type = person.type;
    // Height goes before width here and in chapterImageSource, but after it in imageSource. Both
    // have the same type, so a swap would compile unnoticed.
    return ::imageSource(EmbyUrls::getPeopleImageUrl(*server, value, maximumSide(height), maximumSide(width)));
}

QString ItemBlocks::chapterImageSource(const QVariant &serverId, const QVariant &item, int index, double width,
                                       double height) const
{
    const std::optional<Item> value = toItem(item);
    const std::optional<EmbyServer> server = ServerDirectory::serverByIdMaybe(toServerId(serverId));
    if (!value || !server)
        return {};
    return ::imageSource(EmbyUrls::getChapterImageUrl(*server, *value, index, maximumSide(height), maximumSide(width)));
}

bool ItemBlocks::openPerson(const QVariant &serverId, const QString &personId)
{
    const std::optional<qint64> id = toServerId(serverId);
    // The router is held by a QPointer, which turns null when the router is destroyed, so it is
    // tested on each call.
    if (!id || !_router || personId.isEmpty())
        return false;
    // A throwing push is logged and reported as false, so the exception does not travel on into
    // the QML call.
    try {
        _router->pushText(QStringLiteral("/people"), *id, personId);
        return true;
    } catch (const std::exception &error) {
        qCWarning(lcItemBlocks) << "Person not opened:" << error.what();
        return false;
    }
}

bool ItemBlocks::openLink(const QVariant &serverId, const QString &kind, const NameIdEntry &pair)
{
    const std::optional<qint64> id = toServerId(serverId);
    if (!id || !_router)
        return false;
    // The kind is matched exactly, with case. An unknown one returns before anything is pushed, so
    // linkKind is set whenever it is read below.
    LinkKind linkKind;
    if (kind == QLatin1String("genre"))
        linkKind = LinkKind::genre;
    else if (kind == QLatin1String("studio"))
        linkKind = LinkKind::studio;
    else if (kind == QLatin1String("tag"))
        linkKind = LinkKind::tag;
    else
        return false;
    NameIdPair value;
    value.name = pair.name;
    // blockValues gave the id out as text, while NameIdPair holds Json, so it is wrapped again
    // before linkFilter reads it through idText.
    value.id = json::fromQString(pair.id);
    try {
        _router->pushViewFilter(QStringLiteral("/view/filter"), *id, linkFilter(linkKind, value));
        return true;
    } catch (const std::exception &error) {
        qCWarning(lcItemBlocks) << "Filter not opened:" << error.what();
        return false;
    }
}

// The address test has to come before the opener. A refused address gives false and a log line
// that leaves the address out.
bool ItemBlocks::openExternalUrl(const QString &address) const
{
    // A server may send any address; only web pages are opened, never local programs.
    if (!UrlOpener::isWebAddress(address)) {
        qCWarning(lcItemBlocks) << "External link is not a web address; not opened";
        return false;
    }
    return UrlOpener::openWebAddress(address);
}

QVariantMap ItemBlocks::chapterAt(const QVariant &item, int index) const
{
    const std::optional<Item> value = toItem(item);
    // Valid indexes run from 0 to size - 1. Others, like an item without chapters, give an empty
    // map and never reach at(), which requires a valid index.
    if (!value || !value->chapters || index < 0 || index >= value->chapters->size())
        return {};
    return jsonMap(value->chapters->at(index).toJson());
}
