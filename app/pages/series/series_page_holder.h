#pragma once
// The holder of the series page (SeriesScreen.qml beside it): the page's `SeriesCubit` made from
// the route's item (the series or any item of it), its loaders and its sections (the next
// episodes, seasons, similar series and collections, and the first next episode to play, which it
// plays). Opening, loading from the cache and then the network, the retry, the reload on coming
// back, the item changes and the toggles are the base's (PageHolder).
//
// The view reads slices that change only with their own data: `item` (the series, equal by value
// to the last one: no signal), `playTarget` (the first next episode) and the four list models.

#include "pages/components/page_holder.h"
#include "common/state/item_list_model.h"
#include "pages/season/season_play_operations.h"
#include "pages/series/series_cubit.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class SeriesPageHolder : public PageHolder
{
    Q_OBJECT
    QML_ELEMENT
    // The first next episode (an Item), null without one: the action row shows only with it.
    Q_PROPERTY(QVariant playTarget READ playTarget NOTIFY playTargetChanged)
    // "S1:E2-3 - Name" of the play target, "" without one.
    Q_PROPERTY(QString episodeLine READ episodeLine NOTIFY playTargetChanged)
    Q_PROPERTY(ItemListModel *nextUp READ nextUp CONSTANT)
    Q_PROPERTY(ItemListModel *seasons READ seasons CONSTANT)
    Q_PROPERTY(ItemListModel *similar READ similar CONSTANT)
    Q_PROPERTY(ItemListModel *boxSets READ boxSets CONSTANT)
    Q_PROPERTY(bool externalLoading READ externalLoading NOTIFY externalLoadingChanged)

public:
    explicit SeriesPageHolder(QObject *parent = nullptr);

    // Plays the next episode: `playerType` -1 takes the setting `playerType`.
    Q_INVOKABLE void play(int playerType = -1);

    QVariant playTarget() const;
    QString episodeLine() const;
    ItemListModel *nextUp() const { return _nextUp; }
    ItemListModel *seasons() const { return _seasons; }
    ItemListModel *similar() const { return _similar; }
    ItemListModel *boxSets() const { return _boxSets; }
    bool externalLoading() const { return _play && _play->externalLoading(); }

    SeriesCubit *cubit() const { return _cubit; }
    SeasonPlayOperations *playOperations() const { return _play; }
    const QString &seriesId() const { return _seriesId; }

    // "S1:E2-3 - Name".
    static QString episodeLine(const Item &episode);

signals:
    void playTargetChanged();
    void externalLoadingChanged();

protected:
    CubitBase *createCubit(const EmbyServer &server, const QVariant &argument) override;
    void opened() override;
    QCoro::Task<void> loadFromCache() override;
    QCoro::Task<void> loadFromNetwork() override;
    QCoro::Task<void> refresh() override;
    LoadStatus::Status cubitStatus() const override;
    void updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData) override;
    std::optional<Item> showState() override;

private:
    SeriesCubit *_cubit = nullptr;
    SeasonPlayOperations *_play = nullptr;
    ItemListModel *_nextUp;
    ItemListModel *_seasons;
    ItemListModel *_similar;
    ItemListModel *_boxSets;
    QString _seriesId;
    std::optional<Item> _shownTarget;   // the first next episode as last drawn
};
