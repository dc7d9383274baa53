#pragma once
// The holder of the series page (SeriesScreen.qml beside it): it builds the page's `SeriesCubit`
// from the route page (server, and the series or any item of it), loads from the cache and then
// from the network, applies favourite and played changes of the items shown, reloads when the
// user comes back to the page, and plays the next episode to watch.
//
// The view reads slices that change only with their own data: `item` (the series, equal by value
// to the last one: no signal), `playTarget` (the first next episode) and the four list models.

#include "common/state/cubit.h"
#include "common/state/item_list_model.h"
#include "pages/season/season_play_operations.h"
#include "pages/series/series_cubit.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class AppRouter;
class PageReturnWatcher;
class RoutePage;

class SeriesPageHolder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QVariant serverId READ serverId NOTIFY openedChanged)
    // The series (an Item), null while nothing is shown.
    Q_PROPERTY(QVariant item READ item NOTIFY itemChanged)
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY itemChanged)
    Q_PROPERTY(bool played READ played NOTIFY itemChanged)
    // The first next episode (an Item), null without one: the action row shows only with it.
    Q_PROPERTY(QVariant playTarget READ playTarget NOTIFY playTargetChanged)
    // "S1:E2-3 - Name" of the play target, "" without one.
    Q_PROPERTY(QString episodeLine READ episodeLine NOTIFY playTargetChanged)
    Q_PROPERTY(ItemListModel *nextUp READ nextUp CONSTANT)
    Q_PROPERTY(ItemListModel *seasons READ seasons CONSTANT)
    Q_PROPERTY(ItemListModel *similar READ similar CONSTANT)
    Q_PROPERTY(ItemListModel *boxSets READ boxSets CONSTANT)
    // The same three lists as arrays of Item values for the cover-row sections, each notifying
    // only when its own list changes.
    Q_PROPERTY(QVariantList seasonItems READ seasonItems NOTIFY seasonItemsChanged)
    Q_PROPERTY(QVariantList similarItems READ similarItems NOTIFY similarItemsChanged)
    Q_PROPERTY(QVariantList boxSetItems READ boxSetItems NOTIFY boxSetItemsChanged)
    Q_PROPERTY(bool externalLoading READ externalLoading NOTIFY externalLoadingChanged)

public:
    // In the order of the states.
    enum Status { Idle, Loading, Failure, Success };
    Q_ENUM(Status)

    explicit SeriesPageHolder(QObject *parent = nullptr);
    ~SeriesPageHolder() override;

    // The page appears with its route page: the loads start (once).
    Q_INVOKABLE void open(QObject *routePage);
    // Tests: the same from the parts of a route page; `page` (optional) is the page watched for
    // returns, else the route "/series".
    void open(qint64 serverId, const Item &item, AppRouter *router, RoutePage *page = nullptr);
    // The page goes: no more loads, effects or returns.
    Q_INVOKABLE void close();

    Q_INVOKABLE void retry();
    // Plays the next episode: `playerType` -1 takes the setting `playerType`.
    Q_INVOKABLE void play(int playerType = -1);
    // The toggles act on the series itself.
    Q_INVOKABLE void toggleFavorite();
    Q_INVOKABLE void togglePlayed();

    Status status() const;
    QVariant serverId() const;
    QVariant item() const;
    bool isFavorite() const;
    bool played() const;
    QVariant playTarget() const;
    QString episodeLine() const;
    ItemListModel *nextUp() const { return _nextUp; }
    ItemListModel *seasons() const { return _seasons; }
    ItemListModel *similar() const { return _similar; }
    ItemListModel *boxSets() const { return _boxSets; }
    QVariantList seasonItems() const { return _values(_seasons); }
    QVariantList similarItems() const { return _values(_similar); }
    QVariantList boxSetItems() const { return _values(_boxSets); }
    bool externalLoading() const { return _play && _play->externalLoading(); }

    SeriesCubit *cubit() const { return _cubit; }
    SeasonPlayOperations *playOperations() const { return _play; }
    const QString &seriesId() const { return _seriesId; }

    // "S1:E2-3 - Name".
    static QString episodeLine(const Item &episode);

signals:
    void statusChanged();
    void openedChanged();
    void itemChanged();
    void playTargetChanged();
    void externalLoadingChanged();
    void seasonItemsChanged();
    void similarItemsChanged();
    void boxSetItemsChanged();

private:
    void _onStateChanged();
    void _onItemEffect(const EffectPtr &effect);
    void _refresh();
    static QVariantList _values(const ItemListModel *model);

    QPointer<AppRouter> _router;
    SeriesCubit *_cubit = nullptr;
    SeasonPlayOperations *_play = nullptr;
    PageReturnWatcher *_returns = nullptr;
    ItemListModel *_nextUp;
    ItemListModel *_seasons;
    ItemListModel *_similar;
    ItemListModel *_boxSets;
    QString _seriesId;
    std::optional<Item> _shownItem;     // the series as last drawn
    std::optional<Item> _shownTarget;   // the first next episode as last drawn
    int _shownStatus = -1;
};
