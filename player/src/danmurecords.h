#pragma once
// Danmaku records: the tracks offered for the playing item, the hits and episodes of the danmaku
// service, the two search states the QML watches, and the records into which the service's and the
// media server plug-in's JSON answers are read. All are plain values. The gadgets carry a
// meta-object so QML can read them and hand them back to the danmaku manager; only DanmuUrl (in
// playerconfig.h) has writable properties.
//
// The JSON readers never fail on odd input: a wrong type or a missing key gives the field's
// default, a non-object array element still adds one default record.
#include "playerconfig.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

// Where the loading of one track stands; QML compares the numbers.
class DanmuTrackStateEnum
{
    Q_GADGET
public:
    enum Value { Idle = 0,
                 Loading = 1,
                 Success = 2,
                 Failure = 3 };
    Q_ENUM(Value)
};
using DanmuTrackState = DanmuTrackStateEnum::Value;

// One source of danmaku for the playing item.
struct DanmuTrack
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString filePath MEMBER filePath CONSTANT)
    Q_PROPERTY(DanmuTrackStateEnum::Value state MEMBER state CONSTANT)
    Q_PROPERTY(bool selected MEMBER selected CONSTANT)
    Q_PROPERTY(int count MEMBER count CONSTANT)
    Q_PROPERTY(DanmuTrackType type MEMBER type CONSTANT)
public:
    enum DanmuTrackType { Off = 0,
                          Emby = 1,
                          Dandan = 2,
                          Local = 3 };
    Q_ENUM(DanmuTrackType)

    DanmuTrackState state = DanmuTrackStateEnum::Idle;
    QString title;
    QString filePath;   // the comment file shown when selected; empty: nothing to show
    bool selected = false;
    int count = 0;    // comments in the file
    QString source;   // Emby tracks: the plug-in's source name
    DanmuTrackType type = Off;

    static DanmuTrack offTrack(bool selected);
    static DanmuTrack dandanTrack(DanmuTrackState state, const QString &title, const QString &filePath,
                                  bool selected, int count);
    static DanmuTrack embyTrack(DanmuTrackState state, const QString &title, const QString &filePath,
                                bool selected, int count, const QString &source);

    bool operator==(const DanmuTrack &) const = default;
};

// One hit of the service's anime search.
struct DanmuAnime
{
    Q_GADGET
    Q_PROPERTY(int animeId MEMBER animeId CONSTANT)
    Q_PROPERTY(QString bangumiId MEMBER bangumiId CONSTANT)
    Q_PROPERTY(QString animeTitle MEMBER animeTitle CONSTANT)
    Q_PROPERTY(QString imageUrl MEMBER imageUrl CONSTANT)
    Q_PROPERTY(int episodeCount MEMBER episodeCount CONSTANT)
    Q_PROPERTY(QString typeDescription MEMBER typeDescription CONSTANT)
    Q_PROPERTY(DanmuUrl danmuUrl MEMBER danmuUrl CONSTANT)
public:
    int animeId = 0;
    QString bangumiId;   // empty: the service offers no details for this hit
    QString animeTitle;
    QString imageUrl;
    int episodeCount = 0;
    QString typeDescription;
    DanmuUrl danmuUrl;   // the service address that found it; set by the search, not read from JSON

    static DanmuAnime fromJson(const QJsonObject &json);
    bool operator==(const DanmuAnime &) const = default;
};

// One episode of a bangumi.
struct DanmuEpisode
{
    Q_GADGET
    Q_PROPERTY(qint64 episodeId MEMBER episodeId CONSTANT)
    Q_PROPERTY(QString episodeTitle MEMBER episodeTitle CONSTANT)
    Q_PROPERTY(QString episodeNumber MEMBER episodeNumber CONSTANT)
public:
    qint64 episodeId = 0;
    QString episodeTitle;
    QString episodeNumber;   // the service sends it as text

    static DanmuEpisode fromJson(const QJsonObject &json);
    bool operator==(const DanmuEpisode &) const = default;
};

struct DanmuAnimeSearchState
{
    Q_GADGET
    Q_PROPERTY(QString keyword MEMBER keyword CONSTANT)
    Q_PROPERTY(StateType type MEMBER type CONSTANT)
    Q_PROPERTY(QList<DanmuAnime> data MEMBER data CONSTANT)
public:
    enum StateType { Idle = 0,
                     Loading = 1,
                     Success = 2,
                     Failure = 3 };
    Q_ENUM(StateType)

    QString keyword;
    StateType type = Idle;
    QList<DanmuAnime> data;

    bool operator==(const DanmuAnimeSearchState &) const = default;
};

struct DanmuAnimeDetailsState
{
    Q_GADGET
    Q_PROPERTY(StateType type MEMBER type CONSTANT)
    Q_PROPERTY(QList<DanmuEpisode> data MEMBER data CONSTANT)
public:
    enum StateType { Idle = 0,
                     Loading = 1,
                     Success = 2,
                     Failure = 3 };
    Q_ENUM(StateType)

    StateType type = Idle;
    QList<DanmuEpisode> data;

    bool operator==(const DanmuAnimeDetailsState &) const = default;
};

// --- Service and plug-in answers -------------------------------------------------------------

struct DanmuAnimeData
{
    Q_GADGET
public:
    bool success = false;
    QString errorMessage;
    QList<DanmuAnime> animes;

    static DanmuAnimeData fromJson(const QJsonObject &json);
    bool operator==(const DanmuAnimeData &) const = default;
};

struct DanmuBangumi
{
    Q_GADGET
public:
    QString animeTitle;
    QList<DanmuEpisode> episodes;

    static DanmuBangumi fromJson(const QJsonObject &json);
    bool operator==(const DanmuBangumi &) const = default;
};

struct DanmuAnimeDetailsData
{
    Q_GADGET
public:
    bool success = false;
    QString errorMessage;
    DanmuBangumi bangumi;

    static DanmuAnimeDetailsData fromJson(const QJsonObject &json);
    bool operator==(const DanmuAnimeDetailsData &) const = default;
};

// One comment as the service and the plug-in send it: "p" the comma-separated attributes (time in
// seconds, mode, colour; or the nine fields of the Bilibili form), "m" the text.
struct DanmuComment
{
    QString p;
    QString m;

    static DanmuComment fromJson(const QJsonObject &json);
    bool operator==(const DanmuComment &) const = default;
};

struct DanmuData
{
    int count = 0;
    QList<DanmuComment> comments;

    static DanmuData fromJson(const QJsonObject &json);
    bool operator==(const DanmuData &) const = default;
};

struct DanmuMatch
{
    qint64 episodeId = 0;
    int animeId = 0;
    QString animeTitle;
    QString episodeTitle;
    QString typeDescription;

    static DanmuMatch fromJson(const QJsonObject &json);
    bool operator==(const DanmuMatch &) const = default;
};

struct DanmuMatchData
{
    bool isMatched = false;
    bool success = false;
    QString errorMessage;
    QList<DanmuMatch> matches;

    static DanmuMatchData fromJson(const QJsonObject &json);
    bool operator==(const DanmuMatchData &) const = default;
};

struct EmbyDanmuSource
{
    QString source;   // the source's name
    QList<DanmuComment> danmuEvents;

    static EmbyDanmuSource fromJson(const QJsonObject &json);
    bool operator==(const EmbyDanmuSource &) const = default;
};

struct EmbyDanmuData
{
    QList<EmbyDanmuSource> data;

    static EmbyDanmuData fromJson(const QJsonObject &json);
    bool operator==(const EmbyDanmuData &) const = default;
};

// Registers the gadgets, the state enumeration and the lists as meta types (idempotent).
void registerDanmuMetaTypes();

Q_DECLARE_METATYPE(DanmuTrack)
Q_DECLARE_METATYPE(DanmuAnime)
Q_DECLARE_METATYPE(DanmuEpisode)
Q_DECLARE_METATYPE(DanmuAnimeSearchState)
Q_DECLARE_METATYPE(DanmuAnimeDetailsState)
Q_DECLARE_METATYPE(DanmuAnimeData)
Q_DECLARE_METATYPE(DanmuAnimeDetailsData)
Q_DECLARE_METATYPE(DanmuBangumi)
