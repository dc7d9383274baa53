#pragma once
// PageHolder: the base of the holder of every page that shows one thing of a server (a series, a
// season, a collection, a person, a playable item, the server's favourites, its home page). The
// base does what every such page does; a page's holder states only its state holder, its loaders
// and its sections.
//
// The base:
//   - opens once with the route page: the server from the page's server holder, the route's
//     argument (an Item unless the page says otherwise), the router of the application;
//   - loads by its policy: the cache, then the network whatever the cache gave
//     (CacheThenNetwork), or both asked at once with the page idle until the cache answered
//     (CacheBesideNetwork, for pages the cache fills without a flash of the loading indicator);
//   - retries with the network (the error view's retry);
//   - reloads when the user comes back to the page (PageReturnWatcher): quietly (Refresh) or as a
//     retry (Reload), once the stop report of an in-app playback left just before was answered;
//   - gives up its requests running or queued when another page is shown in its place (another
//     branch, a page pushed over it), so that the page shown gets the server's connections, and
//     asks again with the network (as a retry) when shown again;
//   - applies the item changes of ItemCubit to what the page holds (played and favourite by
//     default);
//   - toggles favourite and played of the page's item;
//   - shows `status` (LoadStatus), `serverId`, `item` with `isFavorite` and `played`, each
//     notifying only when its own value changed;
//   - closes once: no more loads, effects or returns.
//
// A page's holder:
//
//     class SeasonPageHolder : public PageHolder {
//         Q_OBJECT
//         QML_ELEMENT
//         Q_PROPERTY(ItemListModel *episodes READ episodes CONSTANT)        // its sections
//     public:
//         explicit SeasonPageHolder(QObject *parent = nullptr)
//             : PageHolder({.returnPath = QStringLiteral("/season")}, parent) { ... }
//     protected:
//         CubitBase *createCubit(const EmbyServer &server, const QVariant &argument) override;
//         QCoro::Task<void> loadFromCache() override;     // its loaders
//         QCoro::Task<void> loadFromNetwork() override;
//         QCoro::Task<void> refresh() override;
//         LoadStatus::Status cubitStatus() const override;
//         void updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData) override;
//         std::optional<Item> showState() override;          // fills the sections, returns the item
//     };
//
// Its view is a PageScaffold (PageScaffold.qml), which opens and closes the holder.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

#include "common/state/cubit.h"
#include "common/state/load_status.h"
#include "models/local/emby_server.h"
#include "models/remote/item_list.h"

class AppRouter;
class PageReturnWatcher;
class RoutePage;

class PageHolder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a page's holder is made by its page")
    Q_PROPERTY(LoadStatus::Status status READ status NOTIFY statusChanged)
    // The page's server, for the tiles and links (null until opened).
    Q_PROPERTY(QVariant serverId READ serverIdValue NOTIFY openedChanged)
    // The page's item (an Item), null while none is shown.
    Q_PROPERTY(QVariant item READ itemValue NOTIFY itemChanged)
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY itemChanged)
    Q_PROPERTY(bool played READ played NOTIFY itemChanged)

public:
    // How the page loads when it opens.
    enum class OpenLoad { CacheThenNetwork,
                          CacheBesideNetwork };
    // What coming back to the page does: the page's quiet refresh, or the network as a retry.
    enum class ReturnLoad { Refresh,
                            Reload };

    struct Policy
    {
        OpenLoad open = OpenLoad::CacheThenNetwork;
        ReturnLoad onReturn = ReturnLoad::Refresh;
        // The route watched for returns when no route page is given (tests).
        QString returnPath;
        // A page over every server (the search): its current server is the route page's, else the
        // shell's, and it opens without one too (createCubitWithoutServer).
        bool serverOptional = false;
    };

    ~PageHolder() override;

    // The page appears with its route page: the loads start (once).
    Q_INVOKABLE void open(QObject *routePage);
    // The same from the parts of a route page; `page` (optional) is the page watched for returns,
    // else the route `returnPath`; no `router`: no returns. False when it did not open (already
    // open, no such server, an argument the page does not take).
    bool open(qint64 serverId, const QVariant &argument, AppRouter *router, RoutePage *page = nullptr);
    bool open(qint64 serverId, const Item &item, AppRouter *router, RoutePage *page = nullptr)
    {
        return open(serverId, QVariant::fromValue(item), router, page);
    }
    // The page goes: no more loads, effects or returns; idempotent.
    Q_INVOKABLE void close();

    // The error view's retry: the network again.
    Q_INVOKABLE void retry();
    // The toggles act on the page's item.
    Q_INVOKABLE void toggleFavorite();
    Q_INVOKABLE void togglePlayed();
    // A change of an item made anywhere (ItemCubit's effects arrive here): applied to what the
    // page holds while it is open.
    void onItemEffect(const Effect &effect);
    // The application's refresh request for `path` (none: every page), followed by pages that call
    // followRefreshRequests(). Returns whether the page reloads; none does by default.
    virtual bool onRefresh(const std::optional<QString> &path);

    LoadStatus::Status status() const;
    QVariant serverIdValue() const;
    QVariant itemValue() const;
    bool isFavorite() const;
    bool played() const;

    // Opened and not closed.
    bool isOpen() const;
    const std::optional<EmbyServer> &server() const { return _server; }
    std::optional<qint64> serverId() const { return _server ? _server->id() : std::nullopt; }
    // The page's item as last shown.
    const std::optional<Item> &shownItem() const { return _shownItem; }
    AppRouter *router() const;

signals:
    void statusChanged();
    void openedChanged();
    void itemChanged();

protected:
    explicit PageHolder(Policy policy, QObject *parent = nullptr);

    // ---- what each page states

    // Whether the route's argument is one the page opens with: an Item by default.
    virtual bool acceptsArgument(const QVariant &argument) const;
    // Makes the page's state holder for `server` and the route's argument. The holder keeps it
    // (parent it to the holder), shows each of its states and closes it with the page.
    virtual CubitBase *createCubit(const EmbyServer &server, const QVariant &argument) = 0;
    // The same for a page of Policy::serverOptional opened without a current server (none: the page
    // does not open).
    virtual CubitBase *createCubitWithoutServer(const QVariant &argument)
    {
        Q_UNUSED(argument);
        return nullptr;
    }
    // After the state holder was made, before the first load (the page's own helpers).
    virtual void opened() {}
    virtual QCoro::Task<void> loadFromCache() = 0;
    // Also the retry.
    virtual QCoro::Task<void> loadFromNetwork() = 0;
    // The quiet reload on coming back (ReturnLoad::Refresh): the network by default.
    virtual QCoro::Task<void> refresh() { return loadFromNetwork(); }
    // The state holder's state as a load status.
    virtual LoadStatus::Status cubitStatus() const = 0;
    // A played or favourite change of an item, made anywhere: the state holder applies it where
    // it holds that item.
    virtual void updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData) = 0;
    // An item change of ItemCubit: its played and favourite changes go to updateItemIfNeed. A page
    // whose lists take other changes too (a resume entry removed) takes the whole effect here.
    virtual void applyItemEffect(const Effect &effect);
    // A new state of the state holder: the page fills its sections and gives its item (none while
    // nothing is shown). Called before the base tells of a new item or status.
    virtual std::optional<Item> showState() = 0;

    // The application's refresh requests reach onRefresh() from now on (until the page goes).
    void followRefreshRequests();

    // The cache has answered (hit or miss).
    bool cacheRead() const { return _cacheRead; }
    // The route page the page opened with (its other parts: a media source, an other-sources key);
    // null when opened from parts.
    RoutePage *routePage() const;

private:
    bool _open(const std::optional<EmbyServer> &server, const QVariant &argument, AppRouter *router, RoutePage *page);
    QCoro::Task<void> _load();
    void _start(QCoro::Task<void> task);
    void _onState();
    void _onReturned();
    void _onShownChanged(bool shown, bool isReturn);
    // `retry`: the network as the retry does, whatever the page's return policy.
    QCoro::Task<void> _reloadOnReturn(bool retry);
    void _showStatus();

    Policy _policy;
    QPointer<AppRouter> _router;
    QPointer<CubitBase> _cubit;
    QPointer<RoutePage> _page;
    PageReturnWatcher *_returns = nullptr;
    std::optional<EmbyServer> _server;
    std::optional<Item> _shownItem;
    LoadStatus::Status _shownStatus = LoadStatus::Idle;
    bool _cacheRead = false;
    // Requests were set aside while the page was hidden: it asks again when shown.
    bool _setAside = false;
    // The return's reload is a retry (something was set aside).
    bool _retryOnReturn = false;
};
