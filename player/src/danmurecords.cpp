/*
 * Turns the JSON answers of the danmaku service and the media server plug-in into plain records,
 * builds track entries, and registers the record types with Qt's meta-type system. An answer's
 * reader takes its simple fields directly and passes its arrays to jsonRecordList with the
 * element's record type, so one call on the outer object yields the whole nested value. Numbers go
 * through two local helpers, one for 32-bit values and one for 64-bit episode ids. No state is
 * kept between calls.
 */
#include "danmurecords.h"

#include "jsonutil.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QVariant>

#include <cmath>
#include <limits>

namespace {

// A whole JSON number that fits a 32-bit int; anything else (text, 7.5, 2^31) is 0.
int readInt(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (!v.isDouble())
        return 0;
    // Qt keeps integers and reals apart inside a JSON value; the variant's type tells which one is
    // stored, so integers need no detour through double.
    const QVariant var = v.toVariant();
    if (var.typeId() == QMetaType::LongLong || var.typeId() == QMetaType::Int) {
        const qint64 i = var.toLongLong();
        // Checked before narrowing: 2147483648 gives 0 here, where a bare cast would wrap to a
        // negative id.
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            return 0;
        return int(i);
    }
    const double d = v.toDouble();
    // The range test must come before the cast, because converting an out-of-range double to int
    // is undefined. 7.5 fails the comparison with its truncated value 7 and gives 0.
    if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min()
        || d > std::numeric_limits<int>::max())
        return 0;
    return int(d);
}

// Episode ids pass 2^32 and must stay exact: integers are taken as stored, reals are truncated
// toward zero; a number outside the 64-bit range or any non-number is 0.
qint64 readId64(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (!v.isDouble())
        return 0;
    const QVariant var = v.toVariant();
    // A double holds whole numbers exactly only up to 2^53, so 9007199254740993 would come back as
    // 9007199254740992 if it were read as a real.
    if (var.typeId() == QMetaType::LongLong || var.typeId() == QMetaType::Int)
        return var.toLongLong();
    // Unlike readInt, a fraction is dropped instead of rejected: 12.9 gives 12 and -12.9 gives
    // -12. Infinity and NaN survive the truncation and are caught by the test below.
    const double d = std::trunc(v.toDouble());
    // 2^63 itself is out of range; every double below it converts exactly.
    if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return 0;
    return qint64(d);
}

}   // namespace

// Has nothing to load, so it starts out as Success; the path stays empty and the count 0 from the
// defaults.
DanmuTrack DanmuTrack::offTrack(bool selected)
{
    DanmuTrack t;
    t.state = DanmuTrackStateEnum::Success;
    t.title = QStringLiteral("Off");
    t.selected = selected;
    t.type = Off;
    return t;
}

DanmuTrack DanmuTrack::dandanTrack(DanmuTrackState state, const QString &title, const QString &filePath, bool selected,
                                   int count)
{
    DanmuTrack t;
    t.state = state;
    t.title = title;
    t.filePath = filePath;
    t.selected = selected;
    t.count = count;
    t.type = Dandan;
    return t;
}

DanmuTrack DanmuTrack::embyTrack(DanmuTrackState state, const QString &title, const QString &filePath, bool selected,
                                 int count, const QString &source)
{
    // Reuses the Dandan builder for the shared fields. The type has to be set after this call,
    // since the builder marks the track as Dandan.
    DanmuTrack t = dandanTrack(state, title, filePath, selected, count);
    t.source = source;
    t.type = Emby;
    return t;
}

// Leaves danmuUrl at its default. It must be filled in before the hit is used further, because the
// details request and the episode loading both take their address from it.
DanmuAnime DanmuAnime::fromJson(const QJsonObject &json)
{
    DanmuAnime a;
    a.animeId = readInt(json, QStringLiteral("animeId"));
    a.bangumiId = jsonString(json, QStringLiteral("bangumiId"));
    a.animeTitle = jsonString(json, QStringLiteral("animeTitle"));
    a.imageUrl = jsonString(json, QStringLiteral("imageUrl"));
    a.episodeCount = readInt(json, QStringLiteral("episodeCount"));
    a.typeDescription = jsonString(json, QStringLiteral("typeDescription"));
    return a;
}

DanmuEpisode DanmuEpisode::fromJson(const QJsonObject &json)
{
    DanmuEpisode e;
    // Must stay on the 64-bit reader; readInt would turn an id above 2147483647 into 0.
    e.episodeId = readId64(json, QStringLiteral("episodeId"));
    e.episodeTitle = jsonString(json, QStringLiteral("episodeTitle"));
    e.episodeNumber = jsonString(json, QStringLiteral("episodeNumber"));
    return e;
}

DanmuAnimeData DanmuAnimeData::fromJson(const QJsonObject &json)
{
    DanmuAnimeData d;
    // A missing flag reads as false, and the search then passes over the answer's hits even if the
    // list below is filled.
    d.success = jsonBool(json, QStringLiteral("success"));
    d.errorMessage = jsonString(json, QStringLiteral("errorMessage"));
    d.animes = jsonRecordList<DanmuAnime>(json, QStringLiteral("animes"));
    return d;
}

DanmuBangumi DanmuBangumi::fromJson(const QJsonObject &json)
{
    DanmuBangumi b;
    b.animeTitle = jsonString(json, QStringLiteral("animeTitle"));
    b.episodes = jsonRecordList<DanmuEpisode>(json, QStringLiteral("episodes"));
    return b;
}

DanmuAnimeDetailsData DanmuAnimeDetailsData::fromJson(const QJsonObject &json)
{
    DanmuAnimeDetailsData d;
    d.success = jsonBool(json, QStringLiteral("success"));
    d.errorMessage = jsonString(json, QStringLiteral("errorMessage"));
    // A missing or non-object "bangumi" becomes an empty object here, so the result holds an empty
    // title and no episodes rather than failing.
    d.bangumi = DanmuBangumi::fromJson(json.value(QStringLiteral("bangumi")).toObject());
    return d;
}

DanmuComment DanmuComment::fromJson(const QJsonObject &json)
{
    // Filled by position, so the order must match the declaration: p first, then m. Both are
    // strings, and a swap would still compile.
    return DanmuComment{jsonString(json, QStringLiteral("p")), jsonString(json, QStringLiteral("m"))};
}

DanmuData DanmuData::fromJson(const QJsonObject &json)
{
    DanmuData d;
    // The number stated in the answer; it is not compared with the length of the comment list.
    d.count = readInt(json, QStringLiteral("count"));
    d.comments = jsonRecordList<DanmuComment>(json, QStringLiteral("comments"));
    return d;
}

DanmuMatch DanmuMatch::fromJson(const QJsonObject &json)
{
    DanmuMatch m;
    m.episodeId = readId64(json, QStringLiteral("episodeId"));
    m.animeId = readInt(json, QStringLiteral("animeId"));
    m.animeTitle = jsonString(json, QStringLiteral("animeTitle"));
    m.episodeTitle = jsonString(json, QStringLiteral("episodeTitle"));
    m.typeDescription = jsonString(json, QStringLiteral("typeDescription"));
    return m;
}

DanmuMatchData DanmuMatchData::fromJson(const QJsonObject &json)
{
    DanmuMatchData d;
    d.isMatched = jsonBool(json, QStringLiteral("isMatched"));
    d.success = jsonBool(json, QStringLiteral("success"));
    d.errorMessage = jsonString(json, QStringLiteral("errorMessage"));
    d.matches = jsonRecordList<DanmuMatch>(json, QStringLiteral("matches"));
    return d;
}

EmbyDanmuSource EmbyDanmuSource::fromJson(const QJsonObject &json)
{
    EmbyDanmuSource s;
    s.source = jsonString(json, QStringLiteral("source"));
    s.danmuEvents = jsonRecordList<DanmuComment>(json, QStringLiteral("danmuEvents"));
    return s;
}

EmbyDanmuData EmbyDanmuData::fromJson(const QJsonObject &json)
{
    // The sources are expected under "data" in an outer object, with one record per array element.
    return EmbyDanmuData{jsonRecordList<EmbyDanmuSource>(json, QStringLiteral("data"))};
}

void registerDanmuMetaTypes()
{
    qRegisterMetaType<DanmuUrl>();
    qRegisterMetaType<DanmuTrackState>();
    qRegisterMetaType<DanmuTrack>();
    // The nested enumerations are registered with their qualified names, so that a look-up by that
    // text finds them.
    qRegisterMetaType<DanmuTrack::DanmuTrackType>("DanmuTrack::DanmuTrackType");
    qRegisterMetaType<DanmuAnime>();
    qRegisterMetaType<DanmuEpisode>();
    qRegisterMetaType<DanmuAnimeSearchState>();
    qRegisterMetaType<DanmuAnimeSearchState::StateType>("DanmuAnimeSearchState::StateType");
    qRegisterMetaType<DanmuAnimeDetailsState>();
    qRegisterMetaType<DanmuAnimeDetailsState::StateType>("DanmuAnimeDetailsState::StateType");
    qRegisterMetaType<DanmuAnimeData>();
    qRegisterMetaType<DanmuAnimeDetailsData>();
    qRegisterMetaType<DanmuBangumi>();
    // A list is a meta type of its own; registering the element type does not cover it.
    qRegisterMetaType<QList<DanmuTrack>>();
    qRegisterMetaType<QList<DanmuAnime>>();
    qRegisterMetaType<QList<DanmuEpisode>>();
}
