#pragma once
// The holder of the collection page (BoxSetScreen.qml beside it): it owns the page's
// `BoxSetCubit`, loads the collection from the response cache and then from the network, reloads
// it (quietly) whenever the page becomes the router's current page again, applies favourite and
// played changes of `ItemCubit` to what it shows, and shows the view the collection and its
// members as a grid model.

#include "common/state/cubit.h"
#include "common/state/item_list_model.h"
#include "pages/media_info/box_set_cubit.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class AppRouter;
class RoutePage;

class BoxSetPageHolder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Status status READ status NOTIFY stateChanged)
    // The collection as the shared blocks take it (an Item), null while none is shown.
    Q_PROPERTY(QVariant collection READ collection NOTIFY collectionChanged)
    Q_PROPERTY(QString name READ name NOTIFY collectionChanged)
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY collectionChanged)
    // The cover's shape (width / height): the picture's own, 2:3 without one.
    Q_PROPERTY(double coverAspectRatio READ coverAspectRatio NOTIFY collectionChanged)
    // The members, at most 100.
    Q_PROPERTY(ItemListModel *members READ members CONSTANT)
    // Whether most members have upright pictures (the grid's tile shape).
    Q_PROPERTY(bool verticalMembers READ verticalMembers NOTIFY membersShapeChanged)
    // The page's server, for the tiles and links (null until opened).
    Q_PROPERTY(QVariant serverId READ serverIdValue NOTIFY openedChanged)

public:
    enum Status { Idle, Loading, Success, Failure };
    Q_ENUM(Status)

    explicit BoxSetPageHolder(QObject *parent = nullptr);
    // Tests: another router than the application's.
    BoxSetPageHolder(AppRouter *router, QObject *parent = nullptr);
    ~BoxSetPageHolder() override;

    // The page appears with its route page (server id, collection): the loads start (once).
    Q_INVOKABLE void open(QObject *routePage);
    void open(qint64 serverId, const Item &collection);
    // The page goes: the holder stops listening and its loads change nothing more.
    Q_INVOKABLE void close();

    // The load-failure view's retry.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void toggleFavorite();
    // The cover's width in a window `windowWidth` wide at the cover scale `coverScale`.
    Q_INVOKABLE double coverWidth(double windowWidth, double coverScale) const;

    Status status() const;
    QVariant collection() const;
    QString name() const;
    bool isFavorite() const;
    double coverAspectRatio() const;
    ItemListModel *members() const { return _members; }
    bool verticalMembers() const { return _verticalMembers; }
    QVariant serverIdValue() const { return _serverId ? QVariant(*_serverId) : QVariant(); }

    BoxSetCubit *cubit() const { return _cubit.get(); }

signals:
    void stateChanged();
    void collectionChanged();
    void membersShapeChanged();
    void openedChanged();

private:
    QCoro::Task<void> _start(QString id);
    void _onState();
    void _onItemEffect(const EffectPtr &effect);
    void _onRouterChanged();
    bool _isCurrentPage() const;

    QPointer<AppRouter> _router;
    QPointer<RoutePage> _page;
    std::unique_ptr<BoxSetCubit> _cubit;
    QString _id;
    std::optional<qint64> _serverId;
    // Whether the page was the router's current page at the last change, and whether it has been
    // at all (its own push is no return).
    bool _wasCurrent = false;
    bool _seenCurrent = false;
    std::optional<Item> _shown;
    ItemListModel *_members;
    bool _verticalMembers = true;
};
