#pragma once
// DetailFrame (QML singleton of ZelvoApp): the rules of the detail pages' shared frame
// (DetailHeaderFrame, DetailActionRow, DetailSection and the sections built on it), so that the
// playback-information, season and series pages draw one header and one set of sections.
//
//   geometry   headerHeight(width, windowHeight): W × 9 / 16 clamped to 400 .. max(400, 0.7 × H)
//   tiles      isVerticalImage(items): portrait tiles for the whole list, by the images' shapes
//   pictures   backdropSource(serverId, item, maxWidth) (Backdrop, else Thumb, else Primary) and
//              logoSource(serverId, item) through the image cache, "" when there is none
//   action row userState(item) and the two toggles, which act on the page's own item through
//              ItemCubit; the settings the row reads (enableExternalMpv, playerType)
//
// Items are taken as an `Item` value or its JSON object form; lists as an ItemListModel, a JS array
// or a list of such items.

#include "models/remote/item_list.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppConfigCubit;

// What the action row shows of an item: whether there is one, and its favourite and played marks.
struct DetailUserState
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(bool hasItem MEMBER hasItem)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(bool isFavorite MEMBER isFavorite)
    Q_PROPERTY(bool played MEMBER played)
    Q_PROPERTY(bool isChannel MEMBER isChannel)

public:
    bool hasItem = false;
    QString id;     // empty without an item
    QString type;   // empty without an item
    bool isFavorite = false;
    bool played = false;
    bool isChannel = false;   // a TV channel, which has no played mark

    bool operator==(const DetailUserState &other) const = default;
};

namespace DetailFrameRules {

// The header's height in logical pixels for the available width in a window `windowHeight` high.
double headerHeight(double availableWidth, double windowHeight);
// The items of a list handed from QML (an ItemListModel, a JS array, a list of items or their JSON
// forms); entries that are no item are skipped.
QList<Item> toItems(const QVariant &items);
// The fade's stop: opaque down to 288 pixels of a frame `height` high, as a fraction (0..1).
double fadeStop(double height);

}   // namespace DetailFrameRules

class DetailFrame : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool enableExternalMpv READ enableExternalMpv NOTIFY settingsChanged)
    Q_PROPERTY(int playerType READ playerType NOTIFY settingsChanged)

public:
    explicit DetailFrame(QObject *parent = nullptr);
    // Tests: other settings (null: the defaults).
    explicit DetailFrame(AppConfigCubit *settings, QObject *parent = nullptr);

    bool enableExternalMpv() const;
    int playerType() const;

    Q_INVOKABLE double headerHeight(double availableWidth, double windowHeight) const;
    Q_INVOKABLE double fadeStop(double height) const;
    // True for portrait tiles: the list's images are mostly upright, or none has a shape.
    Q_INVOKABLE bool isVerticalImage(const QVariant &items) const;
    // The number of items of a list as toItems reads it.
    Q_INVOKABLE int count(const QVariant &items) const;

    // `maxWidth` 0 or less: no width limit.
    Q_INVOKABLE QString backdropSource(const QVariant &serverId, const QVariant &item, double maxWidth) const;
    Q_INVOKABLE QString logoSource(const QVariant &serverId, const QVariant &item) const;

    Q_INVOKABLE DetailUserState userState(const QVariant &item) const;
    // The toggles of the action row on the item of server `serverId` (not awaited; the results come
    // back through ItemCubit's effects). False when the server or the item is unknown.
    Q_INVOKABLE bool switchFavorite(const QVariant &serverId, const QVariant &item);
    Q_INVOKABLE bool switchPlayed(const QVariant &serverId, const QVariant &item);

signals:
    void settingsChanged();

private:
    QPointer<AppConfigCubit> _settings;
};
