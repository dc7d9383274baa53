#pragma once
// The holders of the library screen (ViewScreen.qml) and of the filtered list screen
// (ViewFilterScreen.qml).
//
// ViewScreenHolder: one library of a server as a row of tabs. The tabs follow the library's kind
// ("livetv": all, favourites, tags; any other: all, resume, favourites, genres, tags, collections,
// folders). Each tab's list is made when the tab is first shown and lives as long as the screen;
// the screen's ViewCubit draws the item of a shuffle and starts it.
//
//     QML:  ViewScreenHolder { id: screen; routePage: root.routePage }
//           FluTabRow { model: screen.tabLabels }
//           ViewListPage { holder: screen.tab(index) }
//           visible: screen.isLoading      (the full-window indicator of a shuffle)
//
// ViewFilterScreenHolder: the one list of a ViewFilter (the route's argument).

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "common/router/app_router.h"
#include "models/local/emby_server.h"
#include "models/local/view_filter.h"
#include "models/local/view_tab.h"
#include "models/remote/item_list.h"
#include "pages/view/view_cubit.h"
#include "pages/view/view_list_holder.h"

class ViewScreenHolder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RoutePage *routePage READ routePage WRITE setRoutePage NOTIFY ready)
    Q_PROPERTY(QString title READ title NOTIFY ready)
    Q_PROPERTY(QStringList tabLabels READ tabLabels NOTIFY ready)
    Q_PROPERTY(QStringList tabNames READ tabNames NOTIFY ready)
    Q_PROPERTY(bool canShuffle READ canShuffle NOTIFY ready)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)

public:
    explicit ViewScreenHolder(QObject *parent = nullptr);
    ~ViewScreenHolder() override;

    RoutePage *routePage() const { return _routePage; }
    // Reads the server id and the library from the route's page; once.
    void setRoutePage(RoutePage *page);
    // The same without a route (tests).
    void setUp(EmbyServer server, Item library);

    QString title() const { return _library.name; }
    QStringList tabLabels() const;
    QStringList tabNames() const;
    const QList<ViewTab> &tabs() const { return _tabs; }
    bool canShuffle() const;
    bool isLoading() const { return _cubit && _cubit->state().isLoading; }
    ViewCubit *cubit() const { return _cubit; }

    // The list of tab `index`: made and started when first asked for; null for an index out of
    // range or a tab without a list.
    Q_INVOKABLE ViewListHolder *tab(int index);
    // Draws an item of the library and starts it (the full-window indicator shows meanwhile).
    Q_INVOKABLE void shuffle();

signals:
    void ready();
    void loadingChanged();

private:
    QPointer<RoutePage> _routePage;
    EmbyServer _server;
    Item _library;
    QList<ViewTab> _tabs;
    QList<QPointer<ViewListHolder>> _lists;
    ViewCubit *_cubit = nullptr;
    bool _set = false;
};

class ViewFilterScreenHolder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RoutePage *routePage READ routePage WRITE setRoutePage NOTIFY ready)
    Q_PROPERTY(QString title READ title NOTIFY ready)
    Q_PROPERTY(ViewListHolder *list READ list NOTIFY ready)

public:
    explicit ViewFilterScreenHolder(QObject *parent = nullptr);

    RoutePage *routePage() const { return _routePage; }
    // Reads the server id and the filter from the route's page and starts the list; once.
    void setRoutePage(RoutePage *page);
    void setUp(EmbyServer server, ViewFilter filter);

    QString title() const { return _filter ? _filter->name() : QString(); }
    ViewListHolder *list() const { return _list; }

signals:
    void ready();

private:
    QPointer<RoutePage> _routePage;
    std::optional<ViewFilter> _filter;
    ViewListHolder *_list = nullptr;
};
