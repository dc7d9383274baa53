/*
 * Joins the three loaders to the three section models. A state change in a loader or in the server
 * list runs _rebuild(), which works out the sections and empty flags of all tabs afresh from the
 * current states. start() sets the server source, connects the item and refresh effects and begins
 * the loads; the effects then reach the loaders through onItemEffect() and onRefresh(). dispose()
 * cuts those connections and closes the loaders, after which start(), refresh() and item effects
 * do nothing.
 */
#include "pages/federated/federated_page_holder.h"

#include "common/router/app_shell.h"
#include "common/state/emby_server_cubit.h"
#include "common/state/item_cubit.h"
#include "pages/federated/federated_section_model.h"

namespace {

// The display name wins; when it is missing or empty the server's own name is used.
QString titleOf(const EmbyServer &server)
{
    const std::optional<QString> display = server.displayName();
    return display && !display->isEmpty() ? *display : server.serverName();
}

// The kept entries of a tab (servers available now, in the entries' order) with the server each
// belongs to.
template <class Data>
QList<std::pair<const FederatedResult<Data> *, const EmbyServer *>>
kept(const FederatedState<Data> &state, const QList<qint64> &available, const QList<EmbyServer> &servers)
{
    // The pairs point into `state` and `servers`, so both must outlive the list and stay unchanged
    // while it is read.
    QList<std::pair<const FederatedResult<Data> *, const EmbyServer *>> list;
    for (const FederatedResult<Data> &entry : state.entries) {
        if (!available.contains(entry.serverId))
            continue;
        for (const EmbyServer &server : servers) {
            if (server.id() == entry.serverId) {
                list.append({&entry, &server});
                break;
            }
        }
    }
    return list;
}

}   // namespace

FederatedPageHolder::FederatedPageHolder(QObject *parent)
    : QObject(parent)
{
    // One owner for the three tabs' requests: closing them cancels every request of the page at
    // once, queued ones before those under way. Owners cancelled one after the other would each
    // free a connection that Qt hands at once to a request the next owner still has queued.
    auto *requests = new RequestCancel(this);
    _resume = new FederatedResumeCubit(this, requests);
    _favorite = new FederatedFavoriteCubit(this, requests);
    _library = new FederatedLibraryCubit(this, requests);
    _resumeSections = new FederatedSectionModel(this);
    _favoriteSections = new FederatedSectionModel(this);
    _librarySections = new FederatedSectionModel(this);
    // Connected for the holder's whole life, apart from _subscriptions, which holds only what
    // start() connects.
    for (CubitBase *cubit : {static_cast<CubitBase *>(_resume), static_cast<CubitBase *>(_favorite),
                             static_cast<CubitBase *>(_library)})
        connect(cubit, &CubitBase::stateChanged, this, &FederatedPageHolder::_rebuild);
}

FederatedPageHolder::~FederatedPageHolder()
{
    // Done here, while the members still exist; the child loaders are deleted later, by the
    // QObject destructor. After an earlier dispose() the subscription list is simply empty.
    dispose();
}

void FederatedPageHolder::start()
{
    MyAppState *shell = MyAppState::instance();
    // Without a shell there is no refresh source, and the page still loads and follows the other
    // two.
    start(&EmbyServerCubit::instance(), &ItemCubit::instance(), shell ? shell->refreshCubit() : nullptr);
}

void FederatedPageHolder::start(EmbyServerCubit *servers, ItemCubit *items, RefreshCubit *refresh)
{
    // The resume loader stands for all three, since dispose() closes them together. A disposed
    // holder cannot be started again.
    if (_started || _resume->isClosed())
        return;
    _started = true;
    _servers = servers;
    if (servers) {
        // The loaders keep this function, perhaps longer than the server holder lives. Once that
        // is gone the source gives no list, and a load then chooses no server.
        QPointer<EmbyServerCubit> source(servers);
        const FederatedServerSource list = [source]() -> std::optional<QList<EmbyServer>> {
            return source ? source->state().servers : std::nullopt;
        };
        // The sources must be set before the tabs start, because a load reads its server list as
        // soon as it begins.
        _resume->setServerSource(list);
        _favorite->setServerSource(list);
        _library->setServerSource(list);
        _subscriptions << connect(servers, &CubitBase::stateChanged, this, &FederatedPageHolder::_rebuild);
    }
    if (items) {
        _subscriptions << connect(items, &CubitBase::effect, this, [this](EffectPtr effect) {
            if (effect)
                onItemEffect(*effect);
        });
    }
    if (refresh) {
        _subscriptions << connect(refresh, &CubitBase::effect, this, [this](EffectPtr effect) {
            // A null effect and effects of other kinds are passed over.
            if (const auto *asked = effect ? effect->as<RefreshEffect>() : nullptr)
                onRefresh(asked->path);
        });
    }
    // Each tab reads the ids once and runs its cache pass, then its network pass.
    _startTab(QPointer<FederatedResumeCubit>(_resume), _availableIds());
    _startTab(QPointer<FederatedFavoriteCubit>(_favorite), _availableIds());
    _startTab(QPointer<FederatedLibraryCubit>(_library), _availableIds());
    // The empty flags begin as false; this settles them even if no loader changes its state.
    _rebuild();
}

// The passes run one after the other, so a slow cache answer cannot overwrite a newer network one.
// A cache failure ends up in its entry and does not stop the network pass. The holder itself is
// not used after the first await, only the guarded loader.
template <class Cubit>
QCoro::Task<void> FederatedPageHolder::_startTab(QPointer<Cubit> cubit, QList<qint64> ids)
{
    auto cachePass = cubit->getDataFromCache(ids);
    co_await std::move(cachePass);
    // The page may have closed, or the loader been deleted, during the cache pass.
    if (!cubit || cubit->isClosed())
        co_return;
    auto networkPass = cubit->getData(ids);
    co_await std::move(networkPass);
}

void FederatedPageHolder::refresh()
{
    if (!_started || _resume->isClosed())
        return;
    // The ids are read again, so a server added or unhidden since start() is included. The tasks
    // are not awaited and the tabs load side by side.
    _resume->getData(_availableIds());
    _favorite->getData(_availableIds());
    _library->getData(_availableIds());
}

bool FederatedPageHolder::onRefresh(const std::optional<QString> &path)
{
    // No path and "/federated" go on; a path such as "/home" returns false without a load.
    if (path && *path != QLatin1String("/federated"))
        return false;
    if (!_started || _resume->isClosed())
        return false;
    refresh();
    return true;
}

void FederatedPageHolder::onItemEffect(const Effect &effect)
{
    if (_resume->isClosed())
        return;
    // The library loader has no part in this: its entries hold views, and it has no edit for item
    // changes.
    _resume->applyItemEffect(effect);
    _favorite->applyItemEffect(effect);
}

void FederatedPageHolder::dispose()
{
    // Disconnected before closing, so no effect or server change from outside reaches a loader
    // that is shutting down.
    for (const QMetaObject::Connection &subscription : std::as_const(_subscriptions))
        disconnect(subscription);
    _subscriptions.clear();
    // This first close already cancels the requests of all three through their shared owner. The
    // others must still close, so that their late answers are ignored.
    _resume->close();
    _favorite->close();
    _library->close();
}

void FederatedPageHolder::setCurrentTab(int tab)
{
    // Values outside 0 to 2 and the current tab are ignored without a signal. Changing the tab
    // loads nothing.
    if (tab < 0 || tab > 2 || tab == _currentTab)
        return;
    _currentTab = tab;
    emit currentTabChanged();
}

std::optional<QList<EmbyServer>> FederatedPageHolder::_serverList() const
{
    // Null when start() was given no server holder, has not run yet, or that holder was deleted;
    // the application's list then stands in.
    if (_servers)
        return _servers->state().servers;
    return federatedApplicationServers();
}

QList<qint64> FederatedPageHolder::_availableIds() const
{
    return getAvailableFederatedServerIds(_serverList());
}

void FederatedPageHolder::_rebuild()
{
    // One copy serves the ids, the titles and the library settings, so they agree, and it keeps
    // the server pointers from kept() valid.
    const QList<EmbyServer> servers = _serverList().value_or(QList<EmbyServer>());
    const QList<qint64> available = getAvailableFederatedServerIds(servers);

    // Continue watching: a section per server with items.
    QList<FederatedSection> resume;
    bool resumeContent = false;
    bool resumeLoading = false;
    for (const auto &[entry, server] : kept(_resume->state(), available, servers)) {
        // Noted before empty entries are skipped. With one server answered empty and another still
        // loading, the tab has no content but is not reported empty.
        resumeLoading = resumeLoading || entry->status == FederatedStatus::loading;
        if (entry->data.isEmpty())
            continue;
        resumeContent = true;
        resume << FederatedSection{entry->serverId, titleOf(*server), entry->data, {}};
    }

    QList<FederatedSection> favorite;
    bool favoriteContent = false;
    bool favoriteLoading = false;
    for (const auto &[entry, server] : kept(_favorite->state(), available, servers)) {
        favoriteLoading = favoriteLoading || entry->status == FederatedStatus::loading;
        // Skipped only when both lists are empty; a server with series alone keeps its section,
        // with no movies in it.
        if (entry->data.isEmpty())
            continue;
        favoriteContent = true;
        favorite << FederatedSection{entry->serverId, titleOf(*server), entry->data.movies, entry->data.series};
    }

    // Libraries: hidden and ordered by the server record as it is now; any view counts as content.
    QList<FederatedSection> library;
    bool libraryContent = false;
    bool libraryLoading = false;
    for (const auto &[entry, server] : kept(_library->state(), available, servers)) {
        libraryLoading = libraryLoading || entry->status == FederatedStatus::loading;
        if (entry->data.isEmpty())
            continue;
        // Set before hiding is applied: a server whose libraries are all hidden adds no section,
        // yet the tab does not count as empty.
        libraryContent = true;
        const QList<Item> shown = FederatedLibraryCubit::shownViews(entry->data, server->hideLibraryList(),
                                                                    server->libraryOrderIndexList());
        if (!shown.isEmpty())
            library << FederatedSection{entry->serverId, titleOf(*server), shown, {}};
    }

    _resumeSections->update(resume);
    _favoriteSections->update(favorite);
    _librarySections->update(library);
    _resumeEmpty = !resumeContent && !resumeLoading;
    _favoriteEmpty = !favoriteContent && !favoriteLoading;
    _libraryEmpty = !libraryContent && !libraryLoading;
    // Sent after the models and flags are all set, so a reader of one tab's flag finds its
    // sections already up to date.
    emit sectionsChanged();
}
