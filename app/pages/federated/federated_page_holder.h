#pragma once
// What the federated page shows and when it reloads, without the view: the three tabs (continue
// watching, favourite movies and series, libraries) of every server not hidden from federated
// pages, each tab a list of server sections, and the page's reactions to the server list, to item
// changes and to refresh requests.
//
// The view creates one holder, calls `start` when first shown (all three tabs load then, whatever
// tab is selected) and `dispose` when it goes away. The sections follow the server list live: a
// server that becomes hidden or is deleted leaves every tab at once, without a request.

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "common/state/cubit.h"
#include "models/local/emby_server.h"
#include "pages/federated/federated_cubit.h"

class EmbyServerCubit;
class FederatedSectionModel;
class ItemCubit;
class RefreshCubit;

class FederatedPageHolder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("pages/federated/federated_section_model.h")
    Q_PROPERTY(FederatedSectionModel *resumeSections READ resumeSections CONSTANT)
    Q_PROPERTY(FederatedSectionModel *favoriteSections READ favoriteSections CONSTANT)
    Q_PROPERTY(FederatedSectionModel *librarySections READ librarySections CONSTANT)
    // Per tab: no kept entry has content and none is loading.
    Q_PROPERTY(bool resumeEmpty READ resumeEmpty NOTIFY sectionsChanged)
    Q_PROPERTY(bool favoriteEmpty READ favoriteEmpty NOTIFY sectionsChanged)
    Q_PROPERTY(bool libraryEmpty READ libraryEmpty NOTIFY sectionsChanged)
    // The selected tab: 0 continue watching, 1 favourites, 2 libraries.
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)

public:
    explicit FederatedPageHolder(QObject *parent = nullptr);
    ~FederatedPageHolder() override;

    // Listens to the application's holders and starts the three tabs (once).
    Q_INVOKABLE void start();
    // The same with these holders (any may be null; `servers` gives the list the tabs follow).
    void start(EmbyServerCubit *servers, ItemCubit *items, RefreshCubit *refresh);
    // Every tab's network load with the ids available now (a tab whose load runs starts nothing).
    Q_INVOKABLE void refresh();
    // Stops listening and closes the loaders.
    Q_INVOKABLE void dispose();

    FederatedResumeCubit *resumeCubit() const { return _resume; }
    FederatedFavoriteCubit *favoriteCubit() const { return _favorite; }
    FederatedLibraryCubit *libraryCubit() const { return _library; }
    FederatedSectionModel *resumeSections() const { return _resumeSections; }
    FederatedSectionModel *favoriteSections() const { return _favoriteSections; }
    FederatedSectionModel *librarySections() const { return _librarySections; }
    bool resumeEmpty() const { return _resumeEmpty; }
    bool favoriteEmpty() const { return _favoriteEmpty; }
    bool libraryEmpty() const { return _libraryEmpty; }
    int currentTab() const { return _currentTab; }
    void setCurrentTab(int tab);

    // The reactions, public so that each can be driven on its own.
    void onItemEffect(const Effect &effect);
    // A refresh for `path` (none: every page). Returns whether the page reloads.
    bool onRefresh(const std::optional<QString> &path);

signals:
    void sectionsChanged();
    void currentTabChanged();

private:
    std::optional<QList<EmbyServer>> _serverList() const;
    QList<qint64> _availableIds() const;
    void _rebuild();
    template <class Cubit>
    QCoro::Task<void> _startTab(QPointer<Cubit> cubit, QList<qint64> ids);

    FederatedResumeCubit *_resume = nullptr;
    FederatedFavoriteCubit *_favorite = nullptr;
    FederatedLibraryCubit *_library = nullptr;
    FederatedSectionModel *_resumeSections = nullptr;
    FederatedSectionModel *_favoriteSections = nullptr;
    FederatedSectionModel *_librarySections = nullptr;
    QPointer<EmbyServerCubit> _servers;
    QList<QMetaObject::Connection> _subscriptions;
    bool _started = false;
    bool _resumeEmpty = false;
    bool _favoriteEmpty = false;
    bool _libraryEmpty = false;
    int _currentTab = 0;
};
