#pragma once
// The holder of the season page (SeasonScreen.qml beside it): the page's `SeasonCubit` made from
// the route's season item, its loaders and its sections (the first episode to play and the
// episodes' rows); it plays the season's first episode and opens the series. Opening, loading
// from the cache and then the network, the retry, the reload on coming back, the item changes
// and the toggles are the base's (PageHolder).

#include "pages/components/page_holder.h"
#include "common/state/item_list_model.h"
#include "pages/season/season_cubit.h"
#include "pages/season/season_play_operations.h"

#include <QObject>
#include <QVariant>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the season page's header shows of the season: texts are "" when absent; all empty while
// nothing is shown.
struct SeasonHeaderValues
{
    Q_GADGET
    QML_VALUE_TYPE(seasonHeaderValues)
    Q_PROPERTY(QString seriesName MEMBER seriesName)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString overview MEMBER overview)
    Q_PROPERTY(bool isFavorite MEMBER isFavorite)
    Q_PROPERTY(bool played MEMBER played)

public:
    QString seriesName;
    QString name;
    QString overview;
    bool isFavorite = false;
    bool played = false;

    bool operator==(const SeasonHeaderValues &other) const = default;
};

class SeasonPageHolder : public PageHolder
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SeasonHeaderValues values READ values NOTIFY itemChanged)
    // The first episode (an Item), null without one: the action row shows only with it.
    Q_PROPERTY(QVariant playTarget READ playTarget NOTIFY playTargetChanged)
    // The season's episodes. Extra roles: "title" ("2-3. Name"), "runTime" ("45min"),
    // "progress" (0..1, -1 without a saved position).
    Q_PROPERTY(ItemListModel *episodes READ episodes CONSTANT)
    Q_PROPERTY(bool externalLoading READ externalLoading NOTIFY externalLoadingChanged)

public:
    explicit SeasonPageHolder(QObject *parent = nullptr);

    // Plays the first episode: `playerType` -1 takes the setting `playerType`.
    Q_INVOKABLE void play(int playerType = -1);
    // The series name's link: the series page with the season item.
    Q_INVOKABLE void openSeries();

    SeasonHeaderValues values() const;
    QVariant playTarget() const;
    ItemListModel *episodes() const { return _episodes; }
    bool externalLoading() const { return _play && _play->externalLoading(); }

    SeasonCubit *cubit() const { return _cubit; }
    SeasonPlayOperations *playOperations() const { return _play; }

    // "2-3. Name": the number, "-" and the end number when there is one, a full stop, the name.
    static QString episodeTitle(const Item &episode);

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
    SeasonCubit *_cubit = nullptr;
    SeasonPlayOperations *_play = nullptr;
    ItemListModel *_episodes;
    Item _season;                       // the route's item: its ids drive the loads
    std::optional<Item> _shownTarget;   // the first episode as last drawn
};
