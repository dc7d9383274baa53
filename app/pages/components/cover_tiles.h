#pragma once
// CoverTiles (QML singleton of ZelvoApp): what the item tiles read and do, in one place.
//
//   settings   coverScale, showCoverRating, hideCoverUnplayedCount, followed as they change
//   values     posterValues(item, settings...), episodeValues(item, ...), playButton(item): the badges, caption
//              lines, route and menu entries of a tile (CoverRoles of extension_covers.h), so the
//              QML computes nothing of its own
//   picture    imageSource(serverId, item, priority, width, height): the server's picture address at
//              that size through the image cache ("image://zelvo/..."), "" when the item has none
//   actions    openPoster / openEpisode (the navigation tables, through the router),
//              runMenuEntry (ItemCubit's shared item actions; lists follow its effects)
//   geometry   rowTiles, gridLayout, jumpToIndexOffset and the caption heights
//
// Items are taken as the model's "item" role (an Item) or as their JSON object form.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "models/local/emby_server.h"
#include "models/local/image_type.h"
#include "models/remote/item_list.h"

class AppConfigCubit;
class AppRouter;
class ItemCubit;

// The play button of a tile: a position is saved (resume), and the share drawn in the other accent
// shade (fill, 0..1).
struct CoverPlayButton
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(bool resume MEMBER resume)
    Q_PROPERTY(double fill MEMBER fill)

public:
    bool resume = false;
    double fill = 0;

    bool operator==(const CoverPlayButton &other) const = default;
};

// A row of tiles: how many whole tiles fit (count) and the width of each (× coverScale).
struct CoverRowTiles
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(int count MEMBER count)
    Q_PROPERTY(double width MEMBER width)

public:
    int count = 1;
    double width = 0;

    bool operator==(const CoverRowTiles &other) const = default;
};

// A grid of tiles: its columns and the size of each tile in logical pixels.
struct CoverGridLayout
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(int columns MEMBER columns)
    Q_PROPERTY(double tileWidth MEMBER tileWidth)
    Q_PROPERTY(double tileHeight MEMBER tileHeight)

public:
    int columns = 1;
    double tileWidth = 0;
    double tileHeight = 0;

    bool operator==(const CoverGridLayout &other) const = default;
};

// An entry of a tile's right-click menu: what it does (CoverNavigation::MenuEntry), the key of its
// text, its icon (a Material Symbols code point), filled, and drawn in the critical colour.
struct CoverMenuEntry
{
    Q_GADGET
    QML_VALUE_TYPE(coverMenuEntry)
    Q_PROPERTY(int entry MEMBER entry)
    Q_PROPERTY(QString textKey MEMBER textKey)
    Q_PROPERTY(int icon MEMBER icon)
    Q_PROPERTY(bool filled MEMBER filled)
    Q_PROPERTY(bool critical MEMBER critical)

public:
    int entry = 0;
    QString textKey;
    int icon = 0;
    bool filled = false;
    bool critical = false;

    bool operator==(const CoverMenuEntry &other) const = default;
};

// Everything a poster tile shows and does: the item's name, the played mark (0 none, 1 played,
// 2 count) with the unplayed count and watched share (0..1), the rating ("" for none), the quality
// tags, the year line ("" for none), the folder mark, the person glyph, whether the picture is
// fitted whole (TV channels), the route of a click ("" when it does nothing) with its argument kind
// ("item", "itemId", "viewFilter" or "") and filter, and the menu.
struct PosterTileValues
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(int playedMark MEMBER playedMark)
    Q_PROPERTY(qint64 unplayedCount MEMBER unplayedCount)
    Q_PROPERTY(double watchedFraction MEMBER watchedFraction)
    Q_PROPERTY(QString rating MEMBER rating)
    Q_PROPERTY(QStringList qualityTags MEMBER qualityTags)
    Q_PROPERTY(QString yearLine MEMBER yearLine)
    Q_PROPERTY(bool folderMark MEMBER folderMark)
    Q_PROPERTY(bool personGlyph MEMBER personGlyph)
    Q_PROPERTY(bool fitContain MEMBER fitContain)
    Q_PROPERTY(QString routePath MEMBER routePath)
    Q_PROPERTY(QString routeArgumentKind MEMBER routeArgumentKind)
    Q_PROPERTY(QVariantMap viewFilter MEMBER viewFilter)
    Q_PROPERTY(QList<CoverMenuEntry> menuEntries MEMBER menuEntries)

public:
    QString name;
    int playedMark = 0;
    qint64 unplayedCount = 0;
    double watchedFraction = 0;
    QString rating;
    QStringList qualityTags;
    QString yearLine;
    bool folderMark = false;
    bool personGlyph = false;
    bool fitContain = false;
    QString routePath;
    QString routeArgumentKind;
    QVariantMap viewFilter;   // a route's argument, as the router takes it
    QList<CoverMenuEntry> menuEntries;

    bool operator==(const PosterTileValues &other) const = default;
};

// The same for a landscape tile: the item's name, title, subtitle, the played mark, the resume
// bar's share (-1: no bar), whether the picture is fitted whole, the route of a click and the menu.
struct EpisodeTileValues
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(bool playedMark MEMBER playedMark)
    Q_PROPERTY(double resumeProgress MEMBER resumeProgress)
    Q_PROPERTY(bool fitContain MEMBER fitContain)
    Q_PROPERTY(QString routePath MEMBER routePath)
    Q_PROPERTY(QList<CoverMenuEntry> menuEntries MEMBER menuEntries)

public:
    QString name;
    QString title;
    QString subtitle;
    bool playedMark = false;
    double resumeProgress = -1;
    bool fitContain = false;
    QString routePath;
    QList<CoverMenuEntry> menuEntries;

    bool operator==(const EpisodeTileValues &other) const = default;
};

class CoverTiles : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double coverScale READ coverScale NOTIFY settingsChanged)
    Q_PROPERTY(bool showCoverRating READ showCoverRating NOTIFY settingsChanged)
    Q_PROPERTY(bool hideCoverUnplayedCount READ hideCoverUnplayedCount NOTIFY settingsChanged)

public:
    // Entries of a tile's menu, as runMenuEntry takes them (CoverNavigation::MenuEntry).
    enum Entry { DeleteResume,
                 Favorite,
                 Played };
    Q_ENUM(Entry)

    // The application's settings, router and item holder.
    explicit CoverTiles(QObject *parent = nullptr);
    // Tests: other ones (null settings: the defaults).
    CoverTiles(AppConfigCubit *settings, AppRouter *router, ItemCubit *items, QObject *parent = nullptr);

    double coverScale() const { return _coverScale; }
    bool showCoverRating() const { return _showCoverRating; }
    bool hideCoverUnplayedCount() const { return _hideCoverUnplayedCount; }

    // An Item from the model's role or its JSON object form; none for anything else.
    static std::optional<Item> toItem(const QVariant &value);
    static std::optional<qint64> toServerId(const QVariant &value);
    // ImageType names ("primary", "backdrop", "thumb", "logo"); unknown names are skipped.
    static QList<ImageType> toImageTypes(const QStringList &names);

    // The item's id and name ("" for none): items from the model are no JS objects.
    Q_INVOKABLE QString itemId(const QVariant &item) const;
    Q_INVOKABLE QString itemName(const QVariant &item) const;

    // The roles of CoverRoles::posterRoles / episodeRoles and the item's name (all empty for
    // something that is not an item). The poster's settings are arguments so that a binding over
    // them follows their changes (pass coverTiles' own values).
    Q_INVOKABLE PosterTileValues posterValues(const QVariant &item, bool showCoverRating,
                                              bool hideCoverUnplayedCount) const;
    Q_INVOKABLE EpisodeTileValues episodeValues(const QVariant &item, bool numberedTitle, bool showRemoveFromResume,
                                                const QVariant &serverId) const;
    Q_INVOKABLE CoverPlayButton playButton(const QVariant &item) const;
    Q_INVOKABLE bool isJellyfin(const QVariant &serverId) const;

    // Width and height in logical pixels, truncated to whole numbers for the address.
    Q_INVOKABLE QString imageSource(const QVariant &serverId, const QVariant &item, const QStringList &imagePriority,
                                    double width, double height) const;

    // A click: pushes the page of the navigation table; false when the click does nothing.
    Q_INVOKABLE bool openPoster(const QVariant &serverId, const QVariant &item);
    Q_INVOKABLE bool openEpisode(const QVariant &serverId, const QVariant &item);
    // Starts the entry's action on the server (not awaited; failures are shown by the item holder).
    Q_INVOKABLE void runMenuEntry(const QVariant &serverId, const QVariant &item, int entry);

    // The row `availableWidth` wide less `insets`.
    Q_INVOKABLE CoverRowTiles rowTiles(double availableWidth, double minItemWidth, double spacing,
                                       double insets = 32) const;
    // The grid `crossAxisExtent` wide (maxCrossAxisExtent as given: the caller multiplies by
    // coverScale).
    Q_INVOKABLE CoverGridLayout gridLayout(double crossAxisExtent, double maxCrossAxisExtent, double childAspectRatio,
                                           double mainAxisSpacing, double crossAxisSpacing, double mainAxisExtra) const;
    // The offset centring tile `index`; undefined when nothing should move.
    Q_INVOKABLE QVariant jumpToIndexOffset(int index, int count, double tileWidth, double leftInset, double rightInset,
                                           double spacing, double viewportWidth) const;
    Q_INVOKABLE double itemCoverCaptionHeight(int maxLines, bool showYear) const;
    Q_INVOKABLE double itemCoverGridExtra(bool showYear) const;
    Q_INVOKABLE double episodeCaptionHeight(bool numberedTitle) const;

signals:
    void settingsChanged();

private:
    void _readSettings();
    std::optional<EmbyServer> _server(const QVariant &serverId) const;

    QPointer<AppConfigCubit> _settings;
    QPointer<AppRouter> _router;
    QPointer<ItemCubit> _items;
    double _coverScale = 1.0;
    bool _showCoverRating = false;
    bool _hideCoverUnplayedCount = false;
};
