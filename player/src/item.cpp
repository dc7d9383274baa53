/*
 * Converts server JSON into the player's records and back, and derives a few display and lookup
 * results from an Item. Control runs downwards: Item::fromJson hands nested objects to the readers
 * of user data, chapters and media sources, and a media source does the same for its streams; the
 * writers mirror that path. Optional fields carry the difference between a key that was missing or
 * null and one that held a value, and the writers keep it by leaving out what is unset. Keys
 * unknown to the readers are dropped, so a round trip does not reproduce the server's object in
 * full.
 */
#include "item.h"

#include "jsonutil.h"

#include <QJsonArray>

namespace zelvo::player {

namespace {

// Equals 3000000000 ticks, more than a 32-bit int can hold; the product is 64-bit because
// kTicksPerSecond is a qint64.
constexpr qint64 GeneratedChapterTicks = 300 * kTicksPerSecond;   // servers mark chapters every 300 s

// Separates "no list" from "empty list": a missing or null key gives nullopt, while a present
// empty array gives a list with no entries.
template <typename T>
std::optional<QList<T>> readOptionalList(const QJsonObject &o, const QString &key)
{
    if (!jsonPresent(o, key))
        return std::nullopt;
    return jsonRecordList<T>(o, key);
}

// Keeps the list's order. T needs a toJson() that can be called without arguments. An empty list
// becomes an empty array, not a missing key.
template <typename T>
QJsonArray writeList(const QList<T> &list)
{
    QJsonArray array;
    for (const T &v : list)
        array.append(v.toJson());
    return array;
}

// Writes the value only when it is present.
template <typename T>
void putIf(QJsonObject &o, const QString &key, const std::optional<T> &v)
{
    // Tests whether a value is held, not whether it is true: a held false, 0 or empty text is
    // still written.
    if (v)
        o.insert(key, *v);
}

// QJsonValue cannot be built from a QStringList, so the template above would not compile for one.
// Overload resolution prefers this plain function for an exact match.
void putIf(QJsonObject &o, const QString &key, const std::optional<QStringList> &v)
{
    if (v)
        o.insert(key, QJsonArray::fromStringList(*v));
}

// For fields that are plain QStrings and so have no unset state: empty text stands for "nothing to
// write", and null and empty strings are treated alike.
void putIfNotEmpty(QJsonObject &o, const QString &key, const QString &v)
{
    if (!v.isEmpty())
        o.insert(key, v);
}

}   // namespace

// ---------------------------------------------------------------------------------------------

UserData UserData::fromJson(const QJsonObject &json)
{
    UserData d;
    // Stays unset when the server sends no percentage; playedPercentageValue() then reports 0.0,
    // so code that must tell unknown from unplayed has to look at the optional itself.
    d.PlayedPercentage = jsonOptionalDouble(json, QStringLiteral("PlayedPercentage"));
    d.PlaybackPositionTicks = jsonInt64(json, QStringLiteral("PlaybackPositionTicks"));
    d.IsFavorite = jsonBool(json, QStringLiteral("IsFavorite"));
    d.Played = jsonBool(json, QStringLiteral("Played"));
    d.UnplayedItemCount = jsonOptionalInt(json, QStringLiteral("UnplayedItemCount"));
    return d;
}

// The position and the two flags are written even at their defaults, so an object read without
// them gains these keys when written back.
QJsonObject UserData::toJson() const
{
    QJsonObject o;
    putIf(o, QStringLiteral("PlayedPercentage"), PlayedPercentage);
    o.insert(QStringLiteral("PlaybackPositionTicks"), PlaybackPositionTicks);
    o.insert(QStringLiteral("IsFavorite"), IsFavorite);
    o.insert(QStringLiteral("Played"), Played);
    putIf(o, QStringLiteral("UnplayedItemCount"), UnplayedItemCount);
    return o;
}

// ---------------------------------------------------------------------------------------------

Chapter Chapter::fromJson(const QJsonObject &json)
{
    Chapter c;
    c.ChapterIndex = jsonInt(json, QStringLiteral("ChapterIndex"));
    c.Name = jsonString(json, QStringLiteral("Name"));
    c.StartPositionTicks = jsonInt64(json, QStringLiteral("StartPositionTicks"));
    // A missing marker takes the fallback text "Chapter". The comparisons respect letter case, so
    // "introstart" also ends as MarkerChapter. The original text is not kept: an unknown marker is
    // written back as "Chapter".
    const QString marker = jsonString(json, QStringLiteral("MarkerType"), QStringLiteral("Chapter"));
    if (marker == QLatin1String("IntroStart"))
        c.MarkerType = MarkerIntroStart;
    else if (marker == QLatin1String("IntroEnd"))
        c.MarkerType = MarkerIntroEnd;
    else if (marker == QLatin1String("CreditsStart"))
        c.MarkerType = MarkerCreditsStart;
    else
        c.MarkerType = MarkerChapter;
    c.ImageTag = jsonString(json, QStringLiteral("ImageTag"));
    return c;
}

QJsonObject Chapter::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("ChapterIndex"), ChapterIndex);
    o.insert(QStringLiteral("Name"), Name);
    o.insert(QStringLiteral("StartPositionTicks"), StartPositionTicks);
    QString marker;
    // Inverse of the comparisons in fromJson; a new marker must be added in both places.
    // MarkerType is a plain int, so the compiler cannot warn about an enum value missing here, and
    // the default branch would write it as "Chapter".
    switch (MarkerType) {
    case MarkerIntroStart:
        marker = QStringLiteral("IntroStart");
        break;
    case MarkerIntroEnd:
        marker = QStringLiteral("IntroEnd");
        break;
    case MarkerCreditsStart:
        marker = QStringLiteral("CreditsStart");
        break;
    default:
        marker = QStringLiteral("Chapter");
        break;
    }
    o.insert(QStringLiteral("MarkerType"), marker);
    // A chapter without an image loses the key, which reads back as an empty tag;
    // isInvalidChapters() relies on that emptiness.
    putIfNotEmpty(o, QStringLiteral("ImageTag"), ImageTag);
    return o;
}

// ---------------------------------------------------------------------------------------------

MediaStream MediaStream::fromJson(const QJsonObject &json)
{
    MediaStream s;
    s.Index = jsonInt(json, QStringLiteral("Index"));
    s.Type = jsonString(json, QStringLiteral("Type"));
    s.DisplayTitle = jsonString(json, QStringLiteral("DisplayTitle"));
    s.Title = jsonString(json, QStringLiteral("Title"));
    s.Language = jsonString(json, QStringLiteral("Language"));
    s.DisplayLanguage = jsonString(json, QStringLiteral("DisplayLanguage"));
    // Three states: unset when the server says nothing, otherwise its true or false. IsDefault
    // below has no such third state.
    s.IsExternal = jsonOptionalBool(json, QStringLiteral("IsExternal"));
    s.DeliveryUrl = jsonString(json, QStringLiteral("DeliveryUrl"));
    s.Codec = jsonString(json, QStringLiteral("Codec"));
    s.IsDefault = jsonBool(json, QStringLiteral("IsDefault"));
    s.VideoRange = jsonString(json, QStringLiteral("VideoRange"));
    s.ExtendedVideoSubType = jsonString(json, QStringLiteral("ExtendedVideoSubType"));
    s.BitRate = jsonOptionalInt64(json, QStringLiteral("BitRate"));
    s.BitDepth = jsonOptionalInt(json, QStringLiteral("BitDepth"));
    s.Width = jsonOptionalInt(json, QStringLiteral("Width"));
    s.Height = jsonOptionalInt(json, QStringLiteral("Height"));
    // Narrowing to float rounds the rate: 23.976 is held as about 23.9759998, while 25 stays
    // exact. Compare rates with a tolerance, not against a decimal literal.
    if (const auto rate = jsonOptionalDouble(json, QStringLiteral("AverageFrameRate")))
        s.AverageFrameRate = static_cast<float>(*rate);
    s.ExtendedVideoSubTypeDescription = jsonString(json, QStringLiteral("ExtendedVideoSubTypeDescription"));
    return s;
}

QJsonObject MediaStream::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("Index"), Index);
    putIfNotEmpty(o, QStringLiteral("Type"), Type);
    putIfNotEmpty(o, QStringLiteral("DisplayTitle"), DisplayTitle);
    putIfNotEmpty(o, QStringLiteral("Title"), Title);
    putIfNotEmpty(o, QStringLiteral("Language"), Language);
    putIfNotEmpty(o, QStringLiteral("DisplayLanguage"), DisplayLanguage);
    putIf(o, QStringLiteral("IsExternal"), IsExternal);
    putIfNotEmpty(o, QStringLiteral("DeliveryUrl"), DeliveryUrl);
    putIfNotEmpty(o, QStringLiteral("Codec"), Codec);
    o.insert(QStringLiteral("IsDefault"), IsDefault);
    putIfNotEmpty(o, QStringLiteral("VideoRange"), VideoRange);
    putIfNotEmpty(o, QStringLiteral("ExtendedVideoSubType"), ExtendedVideoSubType);
    putIf(o, QStringLiteral("BitRate"), BitRate);
    putIf(o, QStringLiteral("BitDepth"), BitDepth);
    putIf(o, QStringLiteral("Width"), Width);
    putIf(o, QStringLiteral("Height"), Height);
    // Widening a float to double is exact, so the rounded rate is what gets written, and reading
    // it back yields the same float and an equal record.
    if (AverageFrameRate)
        o.insert(QStringLiteral("AverageFrameRate"), double(*AverageFrameRate));
    putIfNotEmpty(o, QStringLiteral("ExtendedVideoSubTypeDescription"), ExtendedVideoSubTypeDescription);
    return o;
}

// ---------------------------------------------------------------------------------------------

MediaSource MediaSource::fromJson(const QJsonObject &json)
{
    MediaSource s;
    s.Protocol = jsonString(json, QStringLiteral("Protocol"));
    s.Id = jsonString(json, QStringLiteral("Id"));
    s.Path = jsonString(json, QStringLiteral("Path"));
    s.Type = jsonString(json, QStringLiteral("Type"));
    s.Container = jsonString(json, QStringLiteral("Container"));
    s.Size = jsonInt64(json, QStringLiteral("Size"));
    s.Name = jsonString(json, QStringLiteral("Name"));
    s.RunTimeTicks = jsonInt64(json, QStringLiteral("RunTimeTicks"));
    // A plain list, unlike Item's MediaSources, so a source without this key cannot later be told
    // from one with an empty array.
    s.MediaStreams = jsonRecordList<MediaStream>(json, QStringLiteral("MediaStreams"));
    s.Bitrate = jsonInt64(json, QStringLiteral("Bitrate"));
    s.DirectStreamUrl = jsonString(json, QStringLiteral("DirectStreamUrl"));
    s.ETag = jsonString(json, QStringLiteral("ETag"));
    s.TranscodingUrl = jsonString(json, QStringLiteral("TranscodingUrl"));
    s.SupportsDirectStream = jsonOptionalBool(json, QStringLiteral("SupportsDirectStream"));
    s.SupportsTranscoding = jsonOptionalBool(json, QStringLiteral("SupportsTranscoding"));
    return s;
}

// Identity and size fields are written even when empty or 0, and MediaStreams even as an empty
// array; the two URLs, the ETag and the two support flags appear only when they have something to
// say.
QJsonObject MediaSource::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("Protocol"), Protocol);
    o.insert(QStringLiteral("Id"), Id);
    o.insert(QStringLiteral("Path"), Path);
    o.insert(QStringLiteral("Type"), Type);
    o.insert(QStringLiteral("Container"), Container);
    o.insert(QStringLiteral("Size"), Size);
    o.insert(QStringLiteral("Name"), Name);
    o.insert(QStringLiteral("RunTimeTicks"), RunTimeTicks);
    o.insert(QStringLiteral("MediaStreams"), writeList(MediaStreams));
    o.insert(QStringLiteral("Bitrate"), Bitrate);
    putIfNotEmpty(o, QStringLiteral("DirectStreamUrl"), DirectStreamUrl);
    putIfNotEmpty(o, QStringLiteral("ETag"), ETag);
    putIfNotEmpty(o, QStringLiteral("TranscodingUrl"), TranscodingUrl);
    putIf(o, QStringLiteral("SupportsDirectStream"), SupportsDirectStream);
    putIf(o, QStringLiteral("SupportsTranscoding"), SupportsTranscoding);
    return o;
}

// ---------------------------------------------------------------------------------------------

Item Item::fromJson(const QJsonObject &json)
{
    Item i;
    i.Name = jsonString(json, QStringLiteral("Name"));
    i.Id = jsonString(json, QStringLiteral("Id"));
    i.Type = jsonString(json, QStringLiteral("Type"));
    i.RunTimeTicks = jsonOptionalInt64(json, QStringLiteral("RunTimeTicks"));
    i.IndexNumber = jsonOptionalInt(json, QStringLiteral("IndexNumber"));
    i.ParentIndexNumber = jsonOptionalInt(json, QStringLiteral("ParentIndexNumber"));
    i.ParentLogoItemId = jsonOptionalString(json, QStringLiteral("ParentLogoItemId"));
    i.ParentBackdropItemId = jsonOptionalString(json, QStringLiteral("ParentBackdropItemId"));
    i.ParentBackdropImageTags = jsonOptionalStringList(json, QStringLiteral("ParentBackdropImageTags"));
    // The check is needed because UserData::fromJson returns a default record for an empty object;
    // without it hasUserData() would be true for an item that came with no user data. The leading
    // :: is needed too: inside Item the bare name means the member, while ::UserData finds the
    // type through the using declarations at the end of item.h.
    if (jsonPresent(json, QStringLiteral("UserData")))
        i.UserData = ::UserData::fromJson(json.value(QStringLiteral("UserData")).toObject());
    i.SeriesName = jsonOptionalString(json, QStringLiteral("SeriesName"));
    i.SeriesId = jsonOptionalString(json, QStringLiteral("SeriesId"));
    i.SeasonId = jsonOptionalString(json, QStringLiteral("SeasonId"));
    i.SeriesPrimaryImageTag = jsonOptionalString(json, QStringLiteral("SeriesPrimaryImageTag"));
    i.SeasonName = jsonOptionalString(json, QStringLiteral("SeasonName"));
    if (jsonPresent(json, QStringLiteral("ImageTags"))) {
        // A value that is not an object turns into an empty one, giving a present ImageTags with
        // its texts at their defaults. Tags of kinds other than the three read here are dropped.
        const QJsonObject tags = json.value(QStringLiteral("ImageTags")).toObject();
        // The values are matched to fields by position: Primary, Logo, Thumb. As the fields are
        // all QStrings, a changed order in the struct would still compile but mix up the images.
        i.ImageTags = ::ImageTags{jsonString(tags, QStringLiteral("Primary")), jsonString(tags, QStringLiteral("Logo")),
                                  jsonString(tags, QStringLiteral("Thumb"))};
    }
    i.BackdropImageTags = jsonOptionalStringList(json, QStringLiteral("BackdropImageTags"));
    i.ParentLogoImageTag = jsonOptionalString(json, QStringLiteral("ParentLogoImageTag"));
    i.ParentId = jsonOptionalString(json, QStringLiteral("ParentId"));
    i.ChildCount = jsonOptionalInt(json, QStringLiteral("ChildCount"));
    i.CollectionType = jsonOptionalString(json, QStringLiteral("CollectionType"));
    i.Overview = jsonOptionalString(json, QStringLiteral("Overview"));
    i.MediaSources = readOptionalList<MediaSource>(json, QStringLiteral("MediaSources"));
    i.ProductionYear = jsonOptionalInt(json, QStringLiteral("ProductionYear"));
    i.ParentThumbItemId = jsonOptionalString(json, QStringLiteral("ParentThumbItemId"));
    i.ParentThumbImageTag = jsonOptionalString(json, QStringLiteral("ParentThumbImageTag"));
    i.PrimaryImageItemId = jsonOptionalString(json, QStringLiteral("PrimaryImageItemId"));
    i.PrimaryImageTag = jsonOptionalString(json, QStringLiteral("PrimaryImageTag"));
    i.Chapters = readOptionalList<Chapter>(json, QStringLiteral("Chapters"));
    i.Width = jsonOptionalInt(json, QStringLiteral("Width"));
    i.Height = jsonOptionalInt(json, QStringLiteral("Height"));
    if (jsonPresent(json, QStringLiteral("ProviderIds"))) {
        // Keys are kept exactly as sent, including their letter case, which getImdbId() has to
        // allow for. An id sent as a number, not a string, becomes an empty text under its key.
        QMap<QString, QString> ids;
        const QJsonObject o = json.value(QStringLiteral("ProviderIds")).toObject();
        for (auto it = o.constBegin(); it != o.constEnd(); ++it)
            ids.insert(it.key(), it.value().toString());
        i.ProviderIds = ids;
    }
    i.IndexNumberEnd = jsonOptionalInt(json, QStringLiteral("IndexNumberEnd"));
    i.PrimaryImageAspectRatio = jsonOptionalDouble(json, QStringLiteral("PrimaryImageAspectRatio"));
    i.CommunityRating = jsonOptionalDouble(json, QStringLiteral("CommunityRating"));
    // Checked first so that a missing date stays unset, while text that does not parse is held as
    // an invalid QDateTime.
    if (jsonPresent(json, QStringLiteral("PremiereDate")))
        i.PremiereDate = QDateTime::fromString(jsonString(json, QStringLiteral("PremiereDate")), Qt::ISODateWithMs);
    i.OfficialRating = jsonOptionalString(json, QStringLiteral("OfficialRating"));
    i.Genres = jsonOptionalStringList(json, QStringLiteral("Genres"));
    i.Taglines = jsonOptionalStringList(json, QStringLiteral("Taglines"));
    if (jsonPresent(json, QStringLiteral("People"))) {
        // Keeps the server's order. Fields are again filled by position (Name, Type, Role), and an
        // entry that is not an object still adds a record, so the count matches the array.
        QList<::People> people;
        for (const QJsonValue &v : json.value(QStringLiteral("People")).toArray()) {
            const QJsonObject p = v.toObject();
            people << ::People{jsonString(p, QStringLiteral("Name")), jsonString(p, QStringLiteral("Type")),
                               jsonString(p, QStringLiteral("Role"))};
        }
        i.People = people;
    }
    i.ServerId = jsonOptionalString(json, QStringLiteral("ServerId"));
    return i;
}

// Unset optionals leave no key behind, so what was absent on reading stays absent. The order of
// the inserts has no effect on the output, since QJsonObject sorts its keys.
QJsonObject Item::toJson(bool withoutMediaSources) const
{
    QJsonObject o;
    o.insert(QStringLiteral("Name"), Name);
    o.insert(QStringLiteral("Id"), Id);
    o.insert(QStringLiteral("Type"), Type);
    putIf(o, QStringLiteral("RunTimeTicks"), RunTimeTicks);
    putIf(o, QStringLiteral("IndexNumber"), IndexNumber);
    putIf(o, QStringLiteral("ParentIndexNumber"), ParentIndexNumber);
    putIf(o, QStringLiteral("ParentLogoItemId"), ParentLogoItemId);
    putIf(o, QStringLiteral("ParentBackdropItemId"), ParentBackdropItemId);
    putIf(o, QStringLiteral("ParentBackdropImageTags"), ParentBackdropImageTags);
    if (UserData)
        o.insert(QStringLiteral("UserData"), UserData->toJson());
    putIf(o, QStringLiteral("SeriesName"), SeriesName);
    putIf(o, QStringLiteral("SeriesId"), SeriesId);
    putIf(o, QStringLiteral("SeasonId"), SeasonId);
    putIf(o, QStringLiteral("SeriesPrimaryImageTag"), SeriesPrimaryImageTag);
    putIf(o, QStringLiteral("SeasonName"), SeasonName);
    // With three empty tags this still writes an empty object, so that ImageTags reads back as
    // present.
    if (ImageTags) {
        QJsonObject tags;
        putIfNotEmpty(tags, QStringLiteral("Primary"), ImageTags->Primary);
        putIfNotEmpty(tags, QStringLiteral("Logo"), ImageTags->Logo);
        putIfNotEmpty(tags, QStringLiteral("Thumb"), ImageTags->Thumb);
        o.insert(QStringLiteral("ImageTags"), tags);
    }
    putIf(o, QStringLiteral("BackdropImageTags"), BackdropImageTags);
    putIf(o, QStringLiteral("ParentLogoImageTag"), ParentLogoImageTag);
    putIf(o, QStringLiteral("ParentId"), ParentId);
    putIf(o, QStringLiteral("ChildCount"), ChildCount);
    putIf(o, QStringLiteral("CollectionType"), CollectionType);
    putIf(o, QStringLiteral("Overview"), Overview);
    // Reading back an item written without this key gives an unset MediaSources, not an empty
    // list.
    if (MediaSources && !withoutMediaSources)
        o.insert(QStringLiteral("MediaSources"), writeList(*MediaSources));
    putIf(o, QStringLiteral("ProductionYear"), ProductionYear);
    putIf(o, QStringLiteral("ParentThumbItemId"), ParentThumbItemId);
    putIf(o, QStringLiteral("ParentThumbImageTag"), ParentThumbImageTag);
    putIf(o, QStringLiteral("PrimaryImageItemId"), PrimaryImageItemId);
    putIf(o, QStringLiteral("PrimaryImageTag"), PrimaryImageTag);
    if (Chapters)
        o.insert(QStringLiteral("Chapters"), writeList(*Chapters));
    putIf(o, QStringLiteral("Width"), Width);
    putIf(o, QStringLiteral("Height"), Height);
    if (ProviderIds) {
        QJsonObject ids;
        for (auto it = ProviderIds->constBegin(); it != ProviderIds->constEnd(); ++it)
            ids.insert(it.key(), it.value());
        o.insert(QStringLiteral("ProviderIds"), ids);
    }
    putIf(o, QStringLiteral("IndexNumberEnd"), IndexNumberEnd);
    putIf(o, QStringLiteral("PrimaryImageAspectRatio"), PrimaryImageAspectRatio);
    putIf(o, QStringLiteral("CommunityRating"), CommunityRating);
    // An invalid date is written as empty text instead of being left out; the key then counts as
    // present, and fromJson again yields a held but invalid date. A valid one is rebuilt with
    // three digits of milliseconds, whatever precision the server's text had.
    if (PremiereDate)
        o.insert(QStringLiteral("PremiereDate"), PremiereDate->isValid() ? PremiereDate->toString(Qt::ISODateWithMs) : QString());
    putIf(o, QStringLiteral("OfficialRating"), OfficialRating);
    putIf(o, QStringLiteral("Genres"), Genres);
    putIf(o, QStringLiteral("Taglines"), Taglines);
    if (People) {
        QJsonArray people;
        for (const ::People &p : *People)
            people.append(QJsonObject{{QStringLiteral("Name"), p.Name}, {QStringLiteral("Type"), p.Type}, {QStringLiteral("Role"), p.Role}});
        o.insert(QStringLiteral("People"), people);
    }
    putIf(o, QStringLiteral("ServerId"), ServerId);
    return o;
}

// Scans the map because a direct lookup would need the exact key, and servers may send "Imdb" or
// "IMDB". Both could be in the map at once: with "IMDB" = "123" and "Imdb" = "tt0000001", the
// first fails the "tt" test and the loop goes on to return the second. The prefix test respects
// letter case. Returns an empty string when nothing matches.
QString Item::getImdbId() const
{
    if (!ProviderIds)
        return {};
    for (auto it = ProviderIds->constBegin(); it != ProviderIds->constEnd(); ++it) {
        if (it.key().toLower() == QLatin1String("imdb") && it.value().startsWith(QLatin1String("tt")))
            return it.value();
    }
    return {};
}

// Works by elimination, so the order of the tests matters. No chapters means invalid at once; a
// single chapter with an image proves the list worth keeping, even if its times look generated.
// Only then are the count and the start times compared with the 300 s pattern, and one mismatch is
// enough to accept the list.
bool Item::isInvalidChapters() const
{
    if (!Chapters || Chapters->isEmpty())
        return true;
    for (const Chapter &c : *Chapters)
        if (!c.ImageTag.isEmpty())
            return false;
    // Without a run time the expected count cannot be worked out, so a list that has no images is
    // taken as generated.
    if (!RunTimeTicks)
        return true;
    // One chapter at 0 plus one per full interval. A run time of 3600 s is 36000000000 ticks, 12
    // intervals, so 13 chapters are expected; 3599 s gives 11 + 1 = 12. A run time of 0 expects a
    // single chapter.
    if (Chapters->size() != *RunTimeTicks / GeneratedChapterTicks + 1)
        return false;
    // Division drops the part below a second before the test: a start at 300.9 s counts as 300 and
    // fits the pattern, while 610 s leaves a remainder of 10 and marks the list as real.
    for (const Chapter &c : *Chapters)
        if ((c.StartPositionTicks / kTicksPerSecond) % 300 != 0)
            return false;
    return true;
}

// An episode is titled by its series, and its own name moves to getSubtitle(). Presence decides,
// not content: a SeriesName held as empty text still replaces Name.
QString Item::getTitle() const
{
    return SeriesName ? *SeriesName : Name;
}

QString Item::getSubtitle() const
{
    // Season 1, episode 2 named "Pilot" gives "S1:E2 - Pilot"; a missing number shows as 0. The
    // three texts go into one arg() call, which substitutes them in a single pass, so a "%1"
    // inside Name stays as it is. Chained calls could replace it.
    if (SeriesName)
        return QStringLiteral("S%1:E%2 - %3")
            .arg(QString::number(ParentIndexNumber.value_or(0)), QString::number(IndexNumber.value_or(0)), Name);
    // Outside a series the year is the whole subtitle; without one the result is empty.
    if (ProductionYear)
        return QString::number(*ProductionYear);
    return {};
}

// ---------------------------------------------------------------------------------------------

PlaybackInfo PlaybackInfo::fromJson(const QJsonObject &json)
{
    // This record and MediaSegment are only read from the server; neither has a writer.
    PlaybackInfo p;
    p.MediaSources = jsonRecordList<MediaSource>(json, QStringLiteral("MediaSources"));
    p.PlaySessionId = jsonString(json, QStringLiteral("PlaySessionId"));
    return p;
}

// Type keeps the server's text unchanged, so unknown kinds survive. The two times are read
// independently, and nothing here requires the end to follow the start.
MediaSegment MediaSegment::fromJson(const QJsonObject &json)
{
    MediaSegment s;
    s.Type = jsonString(json, QStringLiteral("Type"));
    s.StartTicks = jsonInt64(json, QStringLiteral("StartTicks"));
    s.EndTicks = jsonInt64(json, QStringLiteral("EndTicks"));
    return s;
}

}   // namespace zelvo::player
