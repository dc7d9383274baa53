/*
 * Turns one series item and a server id into the strings and picture addresses the header block
 * binds to. The two setters store their value and emit the one shared signal, after which the
 * getters derive their result afresh from the stored item; nothing derived is cached. The picture
 * getters need both inputs, so they stay empty until the second one is set, whichever comes first.
 */
#include "series_info_header_data.h"

#include "common/cache/image_provider.h"
#include "pages/components/cover_tiles.h"
#include "common/network/emby_urls.h"
#include "common/state/emby_server_cubit.h"
#include "pages/components/detail_frame.h"
#include "s.h"

#include <QUrl>

namespace {

}   // namespace

SeriesInfoHeaderData::SeriesInfoHeaderData(QObject *parent)
    : QObject(parent) {}

void SeriesInfoHeaderData::setServerId(const QVariant &id)
{
    if (_serverId == id)
        return;
    _serverId = id;
    emit changed();
}

// Takes the page's item as a variant; an invalid or null one clears the stored series, which
// empties the texts and pictures and brings the height to 0.
void SeriesInfoHeaderData::setItem(const QVariant &item)
{
    std::optional<Item> value = item.isValid() && !item.isNull() ? CoverTiles::toItem(item) : std::nullopt;
    // Redrawn only when the series changes.
    if (value == _item)
        return;
    _item = std::move(value);
    emit changed();
}

QString SeriesInfoHeaderData::title() const
{
    // An item that names a series shows that name, so an episode would give its series' title
    // rather than its own.
    return _item ? _item->seriesName.value_or(_item->name) : QString();
}

QString SeriesInfoHeaderData::rating() const
{
    return _item && _item->communityRating ? QString::number(*_item->communityRating, 'f', 1) : QString();
}

QString SeriesInfoHeaderData::years() const
{
    // Without a premiere date the result is empty, even when an end date is known.
    if (!_item || !_item->premiereDate)
        return {};
    // Premiere and end are calendar days sent as midnight UTC: their own year, never the local
    // one (west of UTC a 1 January would fall in the year before).
    const QString end = _item->endDate ? QString::number(_item->endDate->fields().year) : S::current().now();
    return QString::number(_item->premiereDate->fields().year) + QLatin1Char('-') + end;
}

QString SeriesInfoHeaderData::seasonCount() const
{
    return _item && _item->childCount ? S::current().seasonCount(int(*_item->childCount)) : QString();
}

QStringList SeriesInfoHeaderData::genres() const
{
    return _item ? _item->genres.value_or(QStringList()) : QStringList();
}

QString SeriesInfoHeaderData::officialRating() const
{
    return _item ? _item->officialRating.value_or(QString()) : QString();
}

QString SeriesInfoHeaderData::overview() const
{
    return _item ? _item->overview.value_or(QString()) : QString();
}

QString SeriesInfoHeaderData::backdropSource() const
{
    // The id is resolved at each read, so no server copy is held here; an unset id skips the
    // lookup, since toLongLong would turn it into 0.
    const std::optional<EmbyServer> server =
        _serverId.isValid() && !_serverId.isNull() ? embyServerByIdMaybe(_serverId.toLongLong()) : std::nullopt;
    if (!_item || !server)
        return {};
    return imageSource(
        EmbyUrls::getImageUrl(*server, *_item, {ImageType::backdrop, ImageType::thumb, ImageType::primary}));
}

QString SeriesInfoHeaderData::logoSource() const
{
    const std::optional<EmbyServer> server =
        _serverId.isValid() && !_serverId.isNull() ? embyServerByIdMaybe(_serverId.toLongLong()) : std::nullopt;
    if (!_item || !server)
        return {};
    return imageSource(EmbyUrls::getLogoImageUrl(*server, *_item));
}

double SeriesInfoHeaderData::height(double availableWidth, double windowHeight) const
{
    // With no series the block takes no height at all, instead of the minimum a loaded one gets.
    return _item ? DetailFrameRules::headerHeight(availableWidth, windowHeight) : 0;
}
