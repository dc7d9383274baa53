#pragma once
// ItemBlocks (QML singleton of ZelvoApp): what the read-only blocks of the detail screens and the
// people and chapter rows show and do, so their QML computes nothing of its own.
//
//   values     blockValues(item): overview, tagline, directors, link pairs, rating, external links,
//              the dialog's title lines, people and chapters as plain maps
//   pictures   imageSource / peopleImageSource / chapterImageSource: the server's picture address
//              through the image cache ("image://zelvo/..."), "" when there is none
//   actions    openPerson ("/people"), openLink ("/view/filter" with a genre, studio or tag
//              filter), openExternalUrl (web addresses only, through UrlOpener)
//   settings   coverScale, followed as it changes
//
// Items are taken as an `Item` value or its JSON object form (a map), people and chapters as the
// maps blockValues gives.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "models/remote/item_list.h"
#include "pages/components/name_id_entry.h"

class AppConfigCubit;
class AppRouter;
class S;

// The rules behind the blocks, without QML.
namespace ItemBlockRules {

enum class LinkKind { genre,
                      studio,
                      tag };

// "05:07" below an hour, "01:02:03" from an hour on (hours at least two digits: "100:00:00").
QString chapterTime(qint64 startPositionTicks);
// `Role` when present, else the director / actor label by `Type`, else empty.
QString peopleRole(const People &person, const S &s);
// The people of `item` whose Type is "Director", in order.
QList<People> directors(const Item &item);
// "S1E2-3 - Name"; a missing season or episode number leaves its part out ("E2 - Name",
// "S1 - Name", just the name without either).
QString episodeLine(const Item &item);
// The item's pairs of one kind (none when absent).
QList<NameIdPair> pairs(const Item &item, LinkKind kind);
// The pair's id as text: a text as it is, a whole number in decimal, anything else as JSON.
QString idText(const Json &id);
// The filter a link opens, in its JSON object form (no parent library).
QVariantMap linkFilter(LinkKind kind, const NameIdPair &pair);
// The picture of an external link by its lower-cased name: "imdb", "tmdb", "tvdbDark" /
// "tvdbLight" (by theme), "trakt", or "" for the link icon; with its height (0 for the icon).
struct LinkPicture
{
    QString name;
    int height = 0;
};
LinkPicture linkPicture(const QString &linkName, bool dark);
// A picture's maximum side: none for an unbounded side (infinite, not a number, 0 or less).
std::optional<double> maximumSide(double side);

}   // namespace ItemBlockRules

// An external link of an item: its name, address, and picture (as linkPicture, light theme: the
// view swaps tvdb by theme with linkPictureName) with the picture's height.
struct ItemExternalLink
{
    Q_GADGET
    QML_VALUE_TYPE(itemExternalLink)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QString picture MEMBER picture)
    Q_PROPERTY(int pictureHeight MEMBER pictureHeight)

public:
    QString name;
    QString url;
    QString picture;
    int pictureHeight = 0;

    bool operator==(const ItemExternalLink &other) const = default;
};

// A person of the cast row: id, name, the role line, the server's person type and picture tag.
struct ItemPerson
{
    Q_GADGET
    QML_VALUE_TYPE(itemPerson)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString role MEMBER role)
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QString primaryImageTag MEMBER primaryImageTag)

public:
    QString id;
    QString name;
    QString role;
    QString type;
    QString primaryImageTag;

    bool operator==(const ItemPerson &other) const = default;
};

// A chapter of the chapter row: its position in the item's list, name, start time text and
// picture tag ("" for none).
struct ItemChapterEntry
{
    Q_GADGET
    QML_VALUE_TYPE(itemChapterEntry)
    Q_PROPERTY(int index MEMBER index)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString time MEMBER time)
    Q_PROPERTY(QString imageTag MEMBER imageTag)

public:
    int index = 0;
    QString name;
    QString time;
    QString imageTag;

    bool operator==(const ItemChapterEntry &other) const = default;
};

// Everything the blocks show of an item (all empty for something that is not an item).
struct ItemBlockValues
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(bool isEpisode MEMBER isEpisode)
    Q_PROPERTY(bool isPerson MEMBER isPerson)
    Q_PROPERTY(QString seriesName MEMBER seriesName)
    Q_PROPERTY(QString episodeLine MEMBER episodeLine)
    Q_PROPERTY(bool hasOverview MEMBER hasOverview)
    Q_PROPERTY(QString overview MEMBER overview)
    Q_PROPERTY(QString tagline MEMBER tagline)
    Q_PROPERTY(QList<NameIdEntry> directors MEMBER directors)
    Q_PROPERTY(QList<NameIdEntry> genres MEMBER genres)
    Q_PROPERTY(QList<NameIdEntry> studios MEMBER studios)
    Q_PROPERTY(QList<NameIdEntry> tags MEMBER tags)
    Q_PROPERTY(QString officialRating MEMBER officialRating)
    Q_PROPERTY(QList<ItemExternalLink> externalUrls MEMBER externalUrls)
    Q_PROPERTY(QList<ItemPerson> people MEMBER people)
    Q_PROPERTY(QList<ItemChapterEntry> chapters MEMBER chapters)

public:
    QString id;
    QString name;
    QString type;
    bool isEpisode = false;
    bool isPerson = false;
    QString seriesName;
    QString episodeLine;
    bool hasOverview = false;
    QString overview;
    QString tagline;
    QList<NameIdEntry> directors;
    QList<NameIdEntry> genres;
    QList<NameIdEntry> studios;
    QList<NameIdEntry> tags;
    QString officialRating;
    QList<ItemExternalLink> externalUrls;
    QList<ItemPerson> people;
    QList<ItemChapterEntry> chapters;

    bool operator==(const ItemBlockValues &other) const = default;
};

class ItemBlocks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double coverScale READ coverScale NOTIFY settingsChanged)

public:
    explicit ItemBlocks(QObject *parent = nullptr);
    // Tests: other ones (null settings: scale 1).
    ItemBlocks(AppConfigCubit *settings, AppRouter *router, QObject *parent = nullptr);

    double coverScale() const { return _coverScale; }

    static std::optional<Item> toItem(const QVariant &value);
    static std::optional<qint64> toServerId(const QVariant &value);

    Q_INVOKABLE ItemBlockValues blockValues(const QVariant &item) const;
    Q_INVOKABLE QString linkPictureName(const QString &linkName, bool dark) const;

    // Width and height in logical pixels; an unbounded side is sent without a maximum.
    Q_INVOKABLE QString imageSource(const QVariant &serverId, const QVariant &item, double width, double height) const;
    Q_INVOKABLE QString peopleImageSource(const QVariant &serverId, const ItemPerson &person, double width,
                                          double height) const;
    Q_INVOKABLE QString chapterImageSource(const QVariant &serverId, const QVariant &item, int index, double width,
                                           double height) const;

    // Pushes "/people" with the person's id; false when nothing was pushed.
    Q_INVOKABLE bool openPerson(const QVariant &serverId, const QString &personId);
    // Pushes "/view/filter" with the filter of a link: kind "genre", "studio" or "tag".
    Q_INVOKABLE bool openLink(const QVariant &serverId, const QString &kind, const NameIdEntry &pair);
    // Opens an external link with the platform's opener: web addresses only.
    Q_INVOKABLE bool openExternalUrl(const QString &address) const;
    // The chapter of `item` at `index` as the chapter action gets it (its JSON form as a map).
    Q_INVOKABLE QVariantMap chapterAt(const QVariant &item, int index) const;

signals:
    void settingsChanged();

private:
    void _readSettings();

    QPointer<AppConfigCubit> _settings;
    QPointer<AppRouter> _router;
    double _coverScale = 1.0;
};
