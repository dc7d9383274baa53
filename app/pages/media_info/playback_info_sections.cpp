/*
 * Pure functions that turn items, sources and streams into the texts, indices and yes/no decisions
 * of the page's sections. They keep no state: what a decision depends on, such as the previous
 * strip key or the localised strings, is passed in. The strip functions work as a pair, `stripKey`
 * condensing a state and `stripScrolls` comparing two such keys. For the media details,
 * `mediaInfo` builds one record per source and calls `dateCreated` and `streamText` for its parts.
 * Index lookups answer -1, or an empty optional, when there is nothing to point at.
 */
#include "pages/media_info/playback_info_sections.h"

#include "s.h"
#include "utils/date_time.h"
#include "models/extension.h"

#include <QVariantMap>

#include <algorithm>

namespace PlaybackInfoSections {

QString premiereDate(const Item &item)
{
    if (!item.premiereDate)
        return {};
    // The fields of the value as parsed (UTC for the server's "Z" dates): the calendar day itself.
    const DateTime::Fields f = item.premiereDate->fields();
    // Zero padding keeps the width fixed: 5 March 2024 gives "2024/03/05".
    return QStringLiteral("%1/%2/%3")
        .arg(f.year, 4, 10, QLatin1Char('0'))
        .arg(f.month, 2, 10, QLatin1Char('0'))
        .arg(f.day, 2, 10, QLatin1Char('0'));
}

QString dateCreated(const Item &item)
{
    if (!item.dateCreated)
        return {};
    // Unlike the premiere date, this is a moment and is shown in local time: 23:30 UTC on 5 March
    // 2024 reads "2024/03/06 01:30" at UTC+2.
    const DateTime::Fields f = item.dateCreated->toLocal().fields();
    return QStringLiteral("%1/%2/%3 %4:%5")
        .arg(f.year, 4, 10, QLatin1Char('0'))
        .arg(f.month, 2, 10, QLatin1Char('0'))
        .arg(f.day, 2, 10, QLatin1Char('0'))
        .arg(f.hour, 2, 10, QLatin1Char('0'))
        .arg(f.minute, 2, 10, QLatin1Char('0'));
}

// Two full passes, so an id match anywhere in the list beats an earlier entry that only shares the
// season and episode numbers. The numbers serve as the fallback when the page's id is not in the
// list.
int episodeIndex(const QList<Item> &episodes, const Item &page)
{
    for (int i = 0; i < episodes.size(); ++i)
        if (episodes.at(i).id == page.id)
            return i;
    for (int i = 0; i < episodes.size(); ++i) {
        const Item &episode = episodes.at(i);
        if (episode.parentIndexNumber == page.parentIndexNumber && episode.indexNumber == page.indexNumber)
            return i;
    }
    return -1;
}

StripKey stripKey(int stateKind, bool success, const Item *item, const QList<Item> &episodes)
{
    StripKey key;
    key.stateKind = stateKind;
    // Outside success only the kind is meaningful; the other fields keep their defaults, whatever
    // item or episodes were passed.
    if (!success)
        return key;
    key.itemId = item ? item->id : QString();
    key.episodeCount = episodes.size();
    key.firstSeriesId = episodes.isEmpty() ? std::nullopt : episodes.first().seriesId;
    return key;
}

// True on entering the success state, or when a later success shows another item, episode count or
// first series. A reload that yields the same item and the same 12 episodes leaves the strip where
// the user scrolled it; a thirteenth episode moves it.
bool stripScrolls(const StripKey &previous, const std::optional<StripKey> &previousSuccess, const StripKey &next,
                  int successKind)
{
    if (next.stateKind != successKind)
        return false;
    if (previous.stateKind != successKind || !previousSuccess)
        return true;
    return previousSuccess->itemId != next.itemId || previousSuccess->episodeCount != next.episodeCount
        || previousSuccess->firstSeriesId != next.firstSeriesId;
}

// Returns a position in `episodes`, not an episode number. An exact number match wins; otherwise
// the number is taken as a 1-based position and clamped. With episodes 5 to 8, "7" gives 2 by
// match, "3" gives 2 by position, "0" gives 0 and "99" gives 3. The empty list has to be refused
// first, as the clamp's upper bound would be -1, below its lower bound.
std::optional<int> jumpTarget(const QList<Item> &episodes, const QString &text)
{
    if (episodes.isEmpty() || text.isEmpty())
        return std::nullopt;
    // Digits only: a sign, a space or a fraction is no episode number.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    // Digits alone can still overflow 64 bits; such input gives no target rather than the last
    // episode.
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    for (int i = 0; i < episodes.size(); ++i)
        if (episodes.at(i).indexNumber == number)
            return i;
    return int(std::clamp<qint64>(number - 1, 0, episodes.size() - 1));
}

// The first season matching by id or by number wins. The test on `season.indexNumber` keeps a
// season without a number from matching a page that has none either.
int selectedSeason(const QList<Item> &seasons, const Item &page)
{
    for (int i = 0; i < seasons.size(); ++i) {
        const Item &season = seasons.at(i);
        if ((page.seasonId && season.id == *page.seasonId)
            || (season.indexNumber && season.indexNumber == page.parentIndexNumber))
            return i;
    }
    return -1;
}

bool showChapters(const std::optional<Item> &item, ChapterType chapterType)
{
    // These checks come before the setting, so even `alwaysShow` shows nothing without usable
    // chapters.
    if (!item || !item->chapters || item->isInvalidChapters())
        return false;
    switch (chapterType) {
    case ChapterType::alwaysShow:
        return true;
    case ChapterType::onlyShowIfThumbnailAvailable:
        // A single chapter without an image tag hides the whole section.
        return std::all_of(item->chapters->cbegin(), item->chapters->cend(),
                           [](const Chapter &chapter) { return chapter.imageTag && !chapter.imageTag->isEmpty(); });
    case ChapterType::hide:
        return false;
    }
    return false;
}

// Appends the known fields in a fixed order and adds no separator of its own, so any spacing or
// line break has to come from the localised strings. The tests ask whether a value is present, not
// what it is: a stream with `isDefault` set to false still gets its default entry.
QString streamText(const MediaStream &stream, const S &s)
{
    QString text;
    if (stream.type)
        text += s.streamType(*stream.type);
    if (stream.index)
        text += s.streamIndex(*stream.index);
    if (stream.displayTitle)
        text += s.streamDisplayTitle(*stream.displayTitle);
    if (stream.title)
        text += s.streamTitle(*stream.title);
    if (stream.displayLanguage)
        text += s.streamDisplayLanguage(*stream.displayLanguage);
    if (stream.language)
        text += s.streamLanguage(*stream.language);
    if (stream.codec)
        text += s.streamCodec(*stream.codec);
    if (stream.bitRate)
        text += s.streamBitRate(FileFormatter::readableBitRateSize(*stream.bitRate));
    if (stream.videoRange)
        text += s.streamVideoRange(*stream.videoRange);
    // The Dolby profile only for a Dolby Vision stream that names one.
    if (stream.videoRange == QLatin1String("DolbyVision") && stream.extendedVideoSubTypeDescription
        && *stream.extendedVideoSubTypeDescription != QLatin1String("None"))
        text += s.streamDolbyProfile(*stream.extendedVideoSubTypeDescription);
    if (stream.colorPrimaries)
        text += s.streamColorPrimaries(*stream.colorPrimaries);
    if (stream.colorSpace)
        text += s.streamColorSpace(*stream.colorSpace);
    if (stream.colorTransfer)
        text += s.streamColorTransfer(*stream.colorTransfer);
    if (stream.bitDepth)
        text += s.streamBitDepth(*stream.bitDepth);
    if (stream.pixelFormat)
        text += s.streamPixelFormat(*stream.pixelFormat);
    if (stream.width)
        text += s.streamWidth(*stream.width);
    if (stream.height)
        text += s.streamHeight(*stream.height);
    if (stream.aspectRatio)
        text += s.streamAspectRatio(*stream.aspectRatio);
    if (stream.averageFrameRate)
        text += s.streamAverageFrameRate(*stream.averageFrameRate);
    if (stream.isDefault)
        text += s.streamDefault(*stream.isDefault);
    if (stream.isExternal)
        text += s.streamExternal(*stream.isExternal);
    return text;
}

QList<MediaInfoSource> mediaInfo(const std::optional<Item> &item, bool showPath, bool isAdministrator, const S &s)
{
    QList<MediaInfoSource> result;
    // TV channels get no media details, the same as a page without an item.
    if (!item || item->type == QLatin1String("TvChannel"))
        return result;
    // Taken from the item, so every source of it carries the same creation date.
    const QString created = dateCreated(*item);
    for (const MediaSource &source : item->mediaSources.value_or(QList<MediaSource>())) {
        QStringList info;
        if (!source.container.isEmpty())
            info << source.container.toUpper();
        info << FileFormatter::readableFileSize(double(source.size));
        // Ten million ticks make a second. 54,300,000,000 ticks are 5,430 seconds, passed on as 90
        // minutes and 30 seconds; the minutes are not split into hours.
        const qint64 seconds = source.runTimeTicks / 10000000;
        info << s.itemDuration(seconds / 60, seconds % 60);
        QList<MediaInfoStream> streams;
        for (const MediaStream &stream : source.mediaStreams) {
            // Both stay empty for a stream of another type, which is still listed with its text.
            QString kind;
            QString label;
            if (stream.type == QLatin1String("Video")) {
                kind = QStringLiteral("video");
                label = s.video();
            } else if (stream.type == QLatin1String("Audio")) {
                kind = QStringLiteral("audio");
                label = s.audio();
            } else if (stream.type == QLatin1String("Subtitle")) {
                kind = QStringLiteral("subtitle");
                label = s.subtitle();
            }
            streams << MediaInfoStream{.kind = kind, .label = label, .text = streamText(stream, s)};
        }
        // The file path becomes the title only if the setting asks for it, the user is an
        // administrator and the path is known; otherwise the source's name is used.
        result << MediaInfoSource{
            .id = source.id,
            .title = showPath && isAdministrator && !source.path.isEmpty() ? source.path : source.name,
            .dateCreated = created,
            .info = info.join(QStringLiteral("  ")),
            .streams = streams};
    }
    return result;
}

}   // namespace PlaybackInfoSections
