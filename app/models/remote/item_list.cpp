/*
 * Converts library items and pages of them from and to JSON, and answers a few questions about an
 * item. One field list drives the reader, the writer, equality and the hash of Item, so a new
 * field is added there and not in those functions. Provider ids stay raw JSON and are searched on
 * each call, while the chapter check works on the chapters and run time already read.
 */
#include "models/remote/item_list.h"

#include "models/record_support.h"
#include "utils/number_text.h"

// The order here is the order of the written keys. Each member's type picks its overloads, so an
// entry needs only the member and its exact key.
#define ITEM_FIELDS(X)                                    \
    X(name, "Name")                                       \
    X(serverId, "ServerId")                               \
    X(id, "Id")                                           \
    X(runTimeTicks, "RunTimeTicks")                       \
    X(indexNumber, "IndexNumber")                         \
    X(parentIndexNumber, "ParentIndexNumber")             \
    X(isFolder, "IsFolder")                               \
    X(type, "Type")                                       \
    X(parentLogoItemId, "ParentLogoItemId")               \
    X(parentBackdropItemId, "ParentBackdropItemId")       \
    X(parentBackdropImageTags, "ParentBackdropImageTags") \
    X(userData, "UserData")                               \
    X(seriesName, "SeriesName")                           \
    X(seriesId, "SeriesId")                               \
    X(seasonId, "SeasonId")                               \
    X(seriesPrimaryImageTag, "SeriesPrimaryImageTag")     \
    X(seasonName, "SeasonName")                           \
    X(imageTags, "ImageTags")                             \
    X(backdropImageTags, "BackdropImageTags")             \
    X(parentLogoImageTag, "ParentLogoImageTag")           \
    X(mediaType, "MediaType")                             \
    X(dateCreated, "DateCreated")                         \
    X(canDelete, "CanDelete")                             \
    X(canDownload, "CanDownload")                         \
    X(externalUrls, "ExternalUrls")                       \
    X(path, "Path")                                       \
    X(fileName, "FileName")                               \
    X(parentId, "ParentId")                               \
    X(childCount, "ChildCount")                           \
    X(primaryImageAspectRatio, "PrimaryImageAspectRatio") \
    X(collectionType, "CollectionType")                   \
    X(communityRating, "CommunityRating")                 \
    X(premiereDate, "PremiereDate")                       \
    X(endDate, "EndDate")                                 \
    X(officialRating, "OfficialRating")                   \
    X(genres, "Genres")                                   \
    X(overview, "Overview")                               \
    X(mediaSources, "MediaSources")                       \
    X(productionYear, "ProductionYear")                   \
    X(parentThumbItemId, "ParentThumbItemId")             \
    X(parentThumbImageTag, "ParentThumbImageTag")         \
    X(recursiveItemCount, "RecursiveItemCount")           \
    X(primaryImageItemId, "PrimaryImageItemId")           \
    X(primaryImageTag, "PrimaryImageTag")                 \
    X(genreItems, "GenreItems")                           \
    X(people, "People")                                   \
    X(studios, "Studios")                                 \
    X(tagItems, "TagItems")                               \
    X(status, "Status")                                   \
    X(chapters, "Chapters")                               \
    X(partCount, "PartCount")                             \
    X(width, "Width")                                     \
    X(height, "Height")                                   \
    X(providerIds, "ProviderIds")                         \
    X(taglines, "Taglines")                               \
    X(productionLocations, "ProductionLocations")         \
    X(indexNumberEnd, "IndexNumberEnd")

Item Item::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    Item result;
    ITEM_FIELDS(ZELVO_READ_FIELD)
    return result;
}

Json Item::toJson() const
{
    Json object = Json::object();
    // One slot for each of the 57 list entries, so the appends need no regrowth. Keep the number
    // in step with the list; one that is too small only costs reallocations.
    object.get_ptr<Json::object_t *>()->reserve(57);
    ITEM_FIELDS(ZELVO_WRITE_FIELD)
    return object;
}

bool Item::operator==(const Item &other) const
{
    // The && chain stops at the first difference, so long members late in the list, such as
    // chapters, are compared only when the fields before them match.
    return true ITEM_FIELDS(ZELVO_EQUAL_FIELD);
}

size_t qHash(const Item &value, size_t seed)
{
    ITEM_FIELDS(ZELVO_HASH_FIELD)
    return seed;
}

Item Item::copyWith(const std::optional<QString> &newParentId, const std::optional<UserData> &newUserData) const
{
    Item copy = *this;
    // A missing argument keeps the old value, so this call can replace parentId and userData but
    // cannot reset them to none.
    if (newParentId)
        copy.parentId = newParentId;
    if (newUserData)
        copy.userData = newUserData;
    return copy;
}

namespace {

// The first text under a key whose lower-case form is `lowerKey` that parses as an integer;
// values of another type and texts that are not numbers are passed over.
std::optional<qint64> providerIntId(const std::optional<Json> &providerIds, std::string_view lowerKey)
{
    // providerIds holds unchecked JSON, which may be of another kind than an object.
    if (!providerIds || !providerIds->is_object())
        return std::nullopt;
    // A failed match does not end the search: with {"Tmdb": "x", "TMDB": "603"} the first entry is
    // passed over and the second gives 603. An unquoted 603 is passed over too.
    for (auto it = providerIds->begin(); it != providerIds->end(); ++it) {
        if (QString::fromStdString(it.key()).toLower().toStdString() != lowerKey)
            continue;
        if (!it.value().is_string())
            continue;
        if (auto id = parseIntText(QString::fromStdString(it.value().get<std::string>())))
            return id;
    }
    return std::nullopt;
}

}   // namespace

std::optional<qint64> Item::getTmdb() const
{
    // The key must be given in lower case, since only the stored key is converted.
    return providerIntId(providerIds, "tmdb");
}

std::optional<qint64> Item::getTvdb() const
{
    return providerIntId(providerIds, "tvdb");
}

std::optional<QString> Item::getImdb() const
{
    if (!providerIds || !providerIds->is_object())
        return std::nullopt;
    // Unlike the two ids above, this one stays text and must begin with a lower-case tt:
    // "tt0133093" is returned unchanged, "0133093" is passed over.
    for (auto it = providerIds->begin(); it != providerIds->end(); ++it) {
        if (QString::fromStdString(it.key()).toLower() != QLatin1StringView("imdb"))
            continue;
        if (!it.value().is_string())
            continue;
        const QString text = QString::fromStdString(it.value().get<std::string>());
        if (text.startsWith(QLatin1StringView("tt")))
            return text;
    }
    return std::nullopt;
}

// True when there are no chapters, or when none has an image and their number and positions fit
// marks made at a fixed step. One non-empty image tag is enough for false.
bool Item::isInvalidChapters() const
{
    if (!chapters || chapters->isEmpty())
        return true;
    for (const Chapter &chapter : *chapters) {
        if (chapter.imageTag && !chapter.imageTag->isEmpty())
            return false;
    }
    // A server that has no chapter marks makes one every five minutes, from 0.
    const qint64 runTimeMicroseconds = runTimeTicks.value_or(0) / 10;
    // Ticks are 100 ns, so ten make a microsecond. A 47-minute item has 28200000000 ticks, or
    // 2820000000 microseconds, and 47 / 5 + 1 expects 10 marks, at 0 to 45 minutes. An unknown run
    // time counts as 0 and expects one mark.
    const qint64 minutes = runTimeMicroseconds / 60000000;
    if (minutes / 5 + 1 != chapters->size())
        return false;
    for (const Chapter &chapter : *chapters) {
        // The division drops fractions, so a mark at 300.4 seconds still fits the step, while one
        // at 301 seconds makes the answer false.
        const qint64 seconds = chapter.startPositionTicks / 10000000;
        if (seconds % 300 != 0)
            return false;
    }
    return true;
}

// ---- ItemList -----------------------------------------------------------------------------

ItemList ItemList::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    ItemList result;
    records::readField(r, "Items", result.items);
    // Taken from its own key and not compared with the number of items read, so the two may
    // differ.
    records::readField(r, "TotalRecordCount", result.totalRecordCount);
    return result;
}

Json ItemList::toJson() const
{
    Json object = Json::object();
    records::appendKey(object, "Items", records::toJsonValue(items));
    records::appendKey(object, "TotalRecordCount", records::toJsonValue(totalRecordCount));
    return object;
}
