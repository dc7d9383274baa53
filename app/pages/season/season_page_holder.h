#pragma once
// The holder of the season page (SeasonScreen.qml beside it): it builds the page's `SeasonCubit`
// from the route page (server, season item), loads from the cache and then from the network,
// applies favourite and played changes of the items shown, reloads when the user comes back to
// the page, and plays the season's first episode.
//
// The view reads slices that change only with their own data: `item` (the season, equal by value
// to the last one: no signal), `playTarget` (the first episode) and the `episodes` rows.

#include "common/state/cubit.h"
#include "common/state/item_list_model.h"
#include "pages/season/season_cubit.h"
#include "pages/season/season_play_operations.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppRouter;
class PageReturnWatcher;
class RoutePage;

class SeasonPageHolder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QVariant serverId READ serverId NOTIFY openedChanged)
    // The season (an Item), null while nothing is shown.
    Q_PROPERTY(QVariant item READ item NOTIFY itemChanged)
    // What the header shows of the season: "seriesName", "name", "overview" (texts, "" when absent),
    // "isFavorite", "played"; empty while nothing is shown.
    Q_PROPERTY(QVariantMap values READ values NOTIFY itemChanged)
    // The first episode (an Item), null without one: the action row shows only with it.
    Q_PROPERTY(QVariant playTarget READ playTarget NOTIFY playTargetChanged)
    // The season's episodes. Extra roles: "title" ("2-3. Name"), "runTime" ("45min"),
    // "progress" (0..1, -1 without a saved position).
    Q_PROPERTY(ItemListModel *episodes READ episodes CONSTANT)
    Q_PROPERTY(bool externalLoading READ externalLoading NOTIFY externalLoadingChanged)

public:
    // In the order of the states.
    enum Status { Idle, Loading, Failure, Success };
    Q_ENUM(Status)

    explicit SeasonPageHolder(QObject *parent = nullptr);
    ~SeasonPageHolder() override;

    // The page appears with its route page: the loads start (once).
    Q_INVOKABLE void open(QObject *routePage);
    // Tests: the same from the parts of a route page; `page` (optional) is the page watched for
    // returns, else the route "/season".
    void open(qint64 serverId, const Item &season, AppRouter *router, RoutePage *page = nullptr);
    // The page goes: no more loads, effects or returns.
    Q_INVOKABLE void close();

    Q_INVOKABLE void retry();
    // Plays the first episode: `playerType` -1 takes the setting `playerType`.
    Q_INVOKABLE void play(int playerType = -1);
    // The toggles act on the season itself.
    Q_INVOKABLE void toggleFavorite();
    Q_INVOKABLE void togglePlayed();
    // The series name's link: the series page with the season item.
    Q_INVOKABLE void openSeries();

    Status status() const;
    QVariant serverId() const;
    QVariant item() const;
    QVariantMap values() const;
    QVariant playTarget() const;
    ItemListModel *episodes() const { return _episodes; }
    bool externalLoading() const { return _play && _play->externalLoading(); }

    SeasonCubit *cubit() const { return _cubit; }
    SeasonPlayOperations *playOperations() const { return _play; }

    // "2-3. Name": the number, "-" and the end number when there is one, a full stop, the name.
    static QString episodeTitle(const Item &episode);

signals:
    void statusChanged();
    void openedChanged();
    void itemChanged();
    void playTargetChanged();
    void externalLoadingChanged();

private:
    void _onStateChanged();
    void _onItemEffect(const EffectPtr &effect);
    void _refresh();

    QPointer<AppRouter> _router;
    SeasonCubit *_cubit = nullptr;
    SeasonPlayOperations *_play = nullptr;
    PageReturnWatcher *_returns = nullptr;
    ItemListModel *_episodes;
    std::optional<Item> _season;           // the route's item: its ids drive the loads
    std::optional<Item> _shownItem;        // the season as last drawn
    std::optional<Item> _shownTarget;      // the first episode as last drawn
    int _shownStatus = -1;
};
