#pragma once
// The rules of the playback-information page's sections, without QML: the facts' premiere date,
// the episode strip (which tile is the page item, when the strip scrolls, where the jump dialog
// goes, which season the menu marks), whether the chapter row shows, and the media information
// list of every version.

#include "models/local/chapter_type.h"
#include "models/remote/item_list.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class S;

// One stream card of the media information: its kind ("video", "audio", "subtitle" or ""), the
// localised kind ("" for other kinds) and the stream's lines.
struct MediaInfoStream
{
    Q_GADGET
    QML_VALUE_TYPE(mediaInfoStream)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString text MEMBER text)

public:
    QString kind;
    QString label;
    QString text;

    bool operator==(const MediaInfoStream &other) const = default;
};

// One version of the media information: its id, title (the Name, or the Path while the show-path
// flag is on and the user is an administrator), the item's creation time, info (container in
// upper case, size, running time, joined by two spaces, empty parts left out) and its streams.
struct MediaInfoSource
{
    Q_GADGET
    QML_VALUE_TYPE(mediaInfoSource)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString dateCreated MEMBER dateCreated)
    Q_PROPERTY(QString info MEMBER info)
    Q_PROPERTY(QList<MediaInfoStream> streams MEMBER streams)

public:
    QString id;
    QString title;
    QString dateCreated;
    QString info;
    QList<MediaInfoStream> streams;

    bool operator==(const MediaInfoSource &other) const = default;
};

namespace PlaybackInfoSections {

// "yyyy/MM/dd" of the server's calendar day (a premiere or release day comes as midnight UTC and
// is shown as that day in every time zone); "" without a date.
QString premiereDate(const Item &item);
// "yyyy/MM/dd HH:mm" of the DateCreated in local time; "" without one.
QString dateCreated(const Item &item);

// Position of the page item in the strip: the episode with its Id, else the first with its
// ParentIndexNumber and IndexNumber; -1 when none matches.
int episodeIndex(const QList<Item> &episodes, const Item &page);

// What the strip's scroll rule compares between two published states.
struct StripKey
{
    int stateKind = -1;   // the state's kind (success or another)
    QString itemId;       // the page item's Id (success only)
    qsizetype episodeCount = 0;
    std::optional<QString> firstSeriesId;   // SeriesId of the first episode
    bool operator==(const StripKey &) const = default;
};
// The key of a state: `success` with its item and episodes, else only the kind.
StripKey stripKey(int stateKind, bool success, const Item *item, const QList<Item> &episodes);
// A success state scrolls the strip when it follows a state of another kind, or its item has
// another Id than the previous success state's item, or its episode list has another length, or
// its first episode another SeriesId. `previousSuccess` is the last success state's key (none
// before the first).
bool stripScrolls(const StripKey &previous, const std::optional<StripKey> &previousSuccess, const StripKey &next,
                  int successKind);

// The jump dialog's target for the entered text: the first episode whose IndexNumber equals the
// number, else position number - 1 clamped to the list. None when the text is not a whole number
// (the dialog stays open) or the list is empty.
std::optional<int> jumpTarget(const QList<Item> &episodes, const QString &text);

// The season the menu marks: Id equal to the item's SeasonId, or IndexNumber equal to its
// ParentIndexNumber; -1 for none.
int selectedSeason(const QList<Item> &seasons, const Item &page);

// The chapter row shows for a present, valid chapter list as the setting says: always, only when
// every chapter has a picture, or never.
bool showChapters(const std::optional<Item> &item, ChapterType chapterType);

// The media information list: each version in order. Empty for no item or a "TvChannel".
QList<MediaInfoSource> mediaInfo(const std::optional<Item> &item, bool showPath, bool isAdministrator, const S &s);
// The detail lines of one stream card, each ending in a line break.
QString streamText(const MediaStream &stream, const S &s);

}   // namespace PlaybackInfoSections
