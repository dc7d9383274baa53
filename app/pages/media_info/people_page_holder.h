#pragma once
// The holder of the person page (PeopleScreen.qml beside it): it owns the page's `PeopleCubit`,
// loads the person from the response cache and from the network side by side, applies favourite
// and played changes of `ItemCubit` to what it shows, reloads from the network when the page
// becomes the router's current page again, and shows the view the person, the born line and the
// three lists of the person's works as row models.

#include "common/state/cubit.h"
#include "common/state/item_list_model.h"
#include "pages/media_info/people_cubit.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class AppRouter;
class RoutePage;

class PeoplePageHolder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Status status READ status NOTIFY stateChanged)
    // The person as the shared blocks take it (an Item), null while none is shown.
    Q_PROPERTY(QVariant person READ person NOTIFY personChanged)
    Q_PROPERTY(QString name READ name NOTIFY personChanged)
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY personChanged)
    // "Born: ..." or empty when the person has no birth date.
    Q_PROPERTY(QString bornLine READ bornLine NOTIFY personChanged)
    // The cover's shape (width / height): the picture's own, 2:3 without one.
    Q_PROPERTY(double coverAspectRatio READ coverAspectRatio NOTIFY personChanged)
    Q_PROPERTY(ItemListModel *movies READ movies CONSTANT)
    Q_PROPERTY(ItemListModel *series READ series CONSTANT)
    Q_PROPERTY(ItemListModel *episodes READ episodes CONSTANT)
    // The page's server, for the tiles and links (null until opened).
    Q_PROPERTY(QVariant serverId READ serverIdValue NOTIFY openedChanged)

public:
    // Idle: nothing to show yet (the cache is still being read).
    enum Status { Idle, Loading, Success, Failure };
    Q_ENUM(Status)
    // The sections of the person's works, in page order.
    enum Section { MoviesSection, SeriesSection, EpisodesSection };
    Q_ENUM(Section)

    explicit PeoplePageHolder(QObject *parent = nullptr);
    // Tests: another router than the application's.
    PeoplePageHolder(AppRouter *router, QObject *parent = nullptr);
    ~PeoplePageHolder() override;

    // The page appears with its route page (server id, person id): the loads start (once).
    Q_INVOKABLE void open(QObject *routePage);
    void open(qint64 serverId, const QString &personId);
    // The page goes: the holder stops listening and its loads change nothing more.
    Q_INVOKABLE void close();

    // The load-failure view's retry.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void toggleFavorite();
    // Opens the filtered list of all the person's works of a section (a Section value).
    Q_INVOKABLE bool openSection(int section);
    // The cover's width in a window `windowWidth` wide at the cover scale `coverScale`.
    Q_INVOKABLE double coverWidth(double windowWidth, double coverScale) const;

    Status status() const;
    QVariant person() const;
    QString name() const;
    bool isFavorite() const;
    QString bornLine() const;
    double coverAspectRatio() const;
    ItemListModel *movies() const { return _movies; }
    ItemListModel *series() const { return _series; }
    ItemListModel *episodes() const { return _episodes; }
    QVariant serverIdValue() const { return _serverId ? QVariant(*_serverId) : QVariant(); }

    PeopleCubit *cubit() const { return _cubit.get(); }

signals:
    void stateChanged();
    void personChanged();
    void openedChanged();

private:
    QCoro::Task<void> _start(QString personId);
    void _onState();
    void _onItemEffect(const EffectPtr &effect);
    void _onRouterChanged();
    bool _isCurrentPage() const;

    QPointer<AppRouter> _router;
    QPointer<RoutePage> _page;
    std::unique_ptr<PeopleCubit> _cubit;
    QString _personId;
    std::optional<qint64> _serverId;
    // The cache has answered (hit or miss): only then is a loading state shown, so a page the
    // cache fills never flashes the loading indicator.
    bool _cacheRead = false;
    // Whether the page was the router's current page at the last change, and whether it has been
    // at all (its own push is no return).
    bool _wasCurrent = false;
    bool _seenCurrent = false;
    std::optional<Item> _shown;
    ItemListModel *_movies;
    ItemListModel *_series;
    ItemListModel *_episodes;
};
