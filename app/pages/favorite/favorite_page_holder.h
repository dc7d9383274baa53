#pragma once
// What the favourites page of one server shows and when it reloads, without the view: one tile
// model per section (movies, series, seasons, episodes, videos, collections, people, TV channels),
// whether a section's tiles are portrait, the loading flag and the empty display; and the page's
// reactions to item changes, to refresh requests and to the router coming back to "/favorite".
//
// The page has no current-server holder of its own: the view opens the shell's current server
// (the router makes a fresh page whenever that changes) and calls `dispose` when it goes away.

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "common/state/cubit.h"
#include "models/local/emby_server.h"
#include "pages/favorite/favorite_cubit.h"

class AppRouter;
class EmbyServerCubit;
class ItemCubit;
class ItemListModel;
class RefreshCubit;

class FavoritePageHolder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("common/state/item_list_model.h")
    // The page's server id (null before `openServer`).
    Q_PROPERTY(QVariant serverId READ serverIdValue NOTIFY opened)
    // True while a full load runs.
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    // Every list empty and nothing loading (after the cache pass): the empty display fills the page.
    Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY stateChanged)
    // Per section in page order: whether its tiles are portrait.
    Q_PROPERTY(QVariantList portrait READ portrait NOTIFY stateChanged)
    // The sections in page order: maps of key ("movies", ...), itemType (the server's type text)
    // and titleKey (the localised text's key).
    Q_PROPERTY(QVariantList sections READ sections CONSTANT)

public:
    explicit FavoritePageHolder(QObject *parent = nullptr);
    ~FavoritePageHolder() override;

    FavoriteCubit *cubit() const { return _cubit; }

    // The view's start: the server by id, the application's holders, then the cache pass and the
    // full load. False when the id names no saved server.
    Q_INVOKABLE bool openServer(qint64 serverId);
    // Creates the loader for `server` and starts its cache pass, then its full load.
    void open(const EmbyServer &server);
    // Listens to these holders (any may be null) until `dispose`.
    void attach(ItemCubit *items, RefreshCubit *refresh, AppRouter *router, EmbyServerCubit *servers);
    // Stops listening and closes the loader.
    Q_INVOKABLE void dispose();

    // The tiles of section `index` (page order).
    Q_INVOKABLE ItemListModel *sectionModel(int index) const;
    // A click on a section's header: the full filtered list of its type under `title`.
    Q_INVOKABLE bool openSection(int index, const QString &title);

    QVariant serverIdValue() const;
    bool isLoading() const;
    bool showEmpty() const;
    QVariantList portrait() const;
    QVariantList sections() const;

    // The reactions, public so that each can be driven on its own.
    void onItemEffect(const Effect &effect);
    // A refresh for `path` (none: every page). Returns whether the page reloads.
    bool onRefresh(const std::optional<QString> &path);
    void onRouterChanged(const QString &path);

signals:
    void opened();
    void stateChanged();
    // The view animates its list to the top over `durationMs`.
    void scrollToTopRequested(int durationMs);

private:
    QCoro::Task<void> _start();
    void _syncModels();
    EmbyServer _currentServer() const;
    AppRouter *_routerOrDefault() const;

    QPointer<FavoriteCubit> _cubit;
    QList<ItemListModel *> _models;
    QList<QMetaObject::Connection> _subscriptions;
    QPointer<AppRouter> _router;
    QPointer<EmbyServerCubit> _servers;
    bool _cachePassDone = false;
};
