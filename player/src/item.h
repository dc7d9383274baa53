#pragma once
// The player's records of media-server data (items, user data, chapters, media sources and
// streams, playback information, media segments). They are read from the server's own JSON, whose
// keys start with a capital letter, by readers that never fail, and written back by the writers.
// Times are 64-bit counts of 100 ns ticks (10000000 per second).
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// Server times are counts of 100 ns ticks.
inline constexpr qint64 kTicksPerSecond = 10000000;

namespace zelvo::player {

struct UserData
{
    Q_GADGET
    Q_PROPERTY(double playedPercentage READ playedPercentageValue CONSTANT)
    Q_PROPERTY(bool played MEMBER Played CONSTANT)
public:
    std::optional<double> PlayedPercentage;
    qint64 PlaybackPositionTicks = 0;   // 100 ns ticks
    bool IsFavorite = false;
    bool Played = false;
    std::optional<int> UnplayedItemCount;

    double playedPercentageValue() const { return PlayedPercentage.value_or(0.0); }

    static UserData fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const UserData &) const = default;
};

struct Chapter
{
    Q_GADGET
    Q_PROPERTY(int chapterIndex MEMBER ChapterIndex)
    Q_PROPERTY(QString name MEMBER Name)
    Q_PROPERTY(qint64 startPositionTicks MEMBER StartPositionTicks)
    Q_PROPERTY(QString imageTag MEMBER ImageTag)
public:
    // Marker codes of "MarkerType"; any text outside the list reads as Chapter.
    enum Marker { MarkerChapter = 0,
                  MarkerIntroStart = 1,
                  MarkerIntroEnd = 2,
                  MarkerCreditsStart = 3 };

    int ChapterIndex = 0;
    QString Name;
    qint64 StartPositionTicks = 0;   // 100 ns ticks
    int MarkerType = MarkerChapter;
    QString ImageTag;

    static Chapter fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const Chapter &) const = default;
};

struct MediaStream
{
    int Index = 0;
    QString Type;
    QString DisplayTitle;
    QString Title;
    QString Language;
    QString DisplayLanguage;
    std::optional<bool> IsExternal;
    QString DeliveryUrl;
    QString Codec;
    bool IsDefault = false;
    QString VideoRange;
    QString ExtendedVideoSubType;
    std::optional<qint64> BitRate;   // bits per second
    std::optional<int> BitDepth;
    std::optional<int> Width;
    std::optional<int> Height;
    std::optional<float> AverageFrameRate;
    QString ExtendedVideoSubTypeDescription;

    static MediaStream fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const MediaStream &) const = default;
};

struct MediaSource
{
    QString Protocol;
    QString Id;
    QString Path;
    QString Type;
    QString Container;
    qint64 Size = 0;   // bytes
    QString Name;
    qint64 RunTimeTicks = 0;   // 100 ns ticks
    QList<MediaStream> MediaStreams;
    qint64 Bitrate = 0;   // bits per second
    QString DirectStreamUrl;
    QString ETag;
    QString TranscodingUrl;
    std::optional<bool> SupportsDirectStream;
    std::optional<bool> SupportsTranscoding;

    static MediaSource fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const MediaSource &) const = default;
};

struct ImageTags
{
    QString Primary;
    QString Logo;
    QString Thumb;
    bool operator==(const ImageTags &) const = default;
};

struct People
{
    QString Name;
    QString Type;
    QString Role;
    bool operator==(const People &) const = default;
};

struct Item
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER Name CONSTANT)
    Q_PROPERTY(QString id MEMBER Id CONSTANT)
    Q_PROPERTY(qint64 runTimeTicks READ runTimeTicks CONSTANT)
    Q_PROPERTY(int indexNumber READ indexNumber CONSTANT)
    Q_PROPERTY(int parentIndexNumber READ parentIndexNumber CONSTANT)
    Q_PROPERTY(zelvo::player::UserData userData READ userData CONSTANT)
    Q_PROPERTY(QString seriesName READ seriesName CONSTANT)
    Q_PROPERTY(QString seriesId READ seriesId CONSTANT)
    Q_PROPERTY(QString seasonId READ seasonId CONSTANT)
    Q_PROPERTY(QString seasonName READ seasonName CONSTANT)
    Q_PROPERTY(QString parentId READ parentId CONSTANT)
    Q_PROPERTY(QList<zelvo::player::Chapter> chapters READ chapters CONSTANT)
    Q_PROPERTY(bool isInvalidChapters READ isInvalidChapters CONSTANT)
public:
    QString Name;
    QString Id;
    QString Type;
    std::optional<qint64> RunTimeTicks;
    std::optional<int> IndexNumber;
    std::optional<int> ParentIndexNumber;
    std::optional<QString> ParentLogoItemId;
    std::optional<QString> ParentBackdropItemId;
    std::optional<QStringList> ParentBackdropImageTags;
    std::optional<zelvo::player::UserData> UserData;
    std::optional<QString> SeriesName;
    std::optional<QString> SeriesId;
    std::optional<QString> SeasonId;
    std::optional<QString> SeriesPrimaryImageTag;
    std::optional<QString> SeasonName;
    std::optional<zelvo::player::ImageTags> ImageTags;
    std::optional<QStringList> BackdropImageTags;
    std::optional<QString> ParentLogoImageTag;
    std::optional<QString> ParentId;
    std::optional<int> ChildCount;
    std::optional<QString> CollectionType;
    std::optional<QString> Overview;
    std::optional<QList<MediaSource>> MediaSources;
    std::optional<int> ProductionYear;
    std::optional<QString> ParentThumbItemId;
    std::optional<QString> ParentThumbImageTag;
    std::optional<QString> PrimaryImageItemId;
    std::optional<QString> PrimaryImageTag;
    std::optional<QList<Chapter>> Chapters;
    std::optional<int> Width;
    std::optional<int> Height;
    std::optional<QMap<QString, QString>> ProviderIds;   // ordered by key
    std::optional<int> IndexNumberEnd;
    std::optional<double> PrimaryImageAspectRatio;
    std::optional<double> CommunityRating;
    std::optional<QDateTime> PremiereDate;   // present but invalid when the text did not parse
    std::optional<QString> OfficialRating;
    std::optional<QStringList> Genres;
    std::optional<QStringList> Taglines;
    std::optional<QList<zelvo::player::People>> People;
    std::optional<QString> ServerId;

    static Item fromJson(const QJsonObject &json);
    // withoutMediaSources leaves "MediaSources" out even when present (the item sent to the app).
    QJsonObject toJson(bool withoutMediaSources = false) const;
    bool operator==(const Item &) const = default;

    // "imdb" provider id (key compared without letter case) whose value starts with "tt".
    QString getImdbId() const;
    // True when the chapter list is missing or looks generated by the server every 300 seconds.
    bool isInvalidChapters() const;

    qint64 runTimeTicks() const { return RunTimeTicks.value_or(0); }
    int indexNumber() const { return IndexNumber.value_or(0); }
    int parentIndexNumber() const { return ParentIndexNumber.value_or(0); }
    zelvo::player::UserData userData() const { return UserData.value_or(zelvo::player::UserData{}); }
    QString seriesName() const { return SeriesName.value_or(QString()); }
    QString seriesId() const { return SeriesId.value_or(QString()); }
    QString seasonId() const { return SeasonId.value_or(QString()); }
    QString seasonName() const { return SeasonName.value_or(QString()); }
    QString parentId() const { return ParentId.value_or(QString()); }
    QList<Chapter> chapters() const { return Chapters.value_or(QList<Chapter>()); }

    Q_INVOKABLE bool hasUserData() const { return UserData.has_value(); }
    Q_INVOKABLE bool hasSeriesId() const { return SeriesId.has_value(); }
    Q_INVOKABLE QString getTitle() const;
    Q_INVOKABLE QString getSubtitle() const;
};

struct PlaybackInfo
{
    QList<MediaSource> MediaSources;
    QString PlaySessionId;

    static PlaybackInfo fromJson(const QJsonObject &json);
    bool operator==(const PlaybackInfo &) const = default;
};

struct MediaSegment
{
    QString Type;            // "Intro", "Outro", ...
    qint64 StartTicks = 0;   // 100 ns ticks
    qint64 EndTicks = 0;

    static MediaSegment fromJson(const QJsonObject &json);
    bool operator==(const MediaSegment &) const = default;
};

}   // namespace zelvo::player

// The player's code names its records without the namespace: the namespace only keeps their linkage
// names apart from app's records of the same names (Item, Track, ...), which a program may link too.
using zelvo::player::Chapter;
using zelvo::player::ImageTags;
using zelvo::player::Item;
using zelvo::player::MediaSegment;
using zelvo::player::MediaSource;
using zelvo::player::MediaStream;
using zelvo::player::People;
using zelvo::player::PlaybackInfo;
using zelvo::player::UserData;

Q_DECLARE_METATYPE(UserData)
Q_DECLARE_METATYPE(Chapter)
Q_DECLARE_METATYPE(Item)
Q_DECLARE_METATYPE(MediaStream)
Q_DECLARE_METATYPE(MediaSource)
Q_DECLARE_METATYPE(PlaybackInfo)
Q_DECLARE_METATYPE(MediaSegment)
