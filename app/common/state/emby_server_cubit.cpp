/*
 * Keeps the saved servers in one observable state and routes edits to them through the repository,
 * so the database and the user interface stay in step. An edit builds a changed copy of the server
 * it was given, saves it and puts it into the state, either by swapping one entry or by reloading
 * the list. At start-up the list is loaded first, then login checks run in the background while a
 * one-time migration goes over the loaded list. Coroutines that touch the holder after a
 * suspension take an ObjectGuard before it and test it on resumption. The free functions at the
 * end read the same state to resolve ids to servers.
 */
#include "common/state/emby_server_cubit.h"
#include "common/state/holder_guard.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>

#include <vector>

#include "common/global/app_config_cubit.h"
#include "common/global/storage_util.h"
#include "common/network/http_util.h"
#include "common/network/recovery_interceptors.h"
#include "common/network/repository.h"
#include "common/state/bounded_runs.h"
#include "common/state/app_server_directory.h"

// Tasks are named before they are awaited: g++ 12 destroys temporaries that live inside a co_await
// expression twice.

namespace {
// Owned by the application object when there is one at creation; the destroyed handler in
// instance() resets it, so it does not keep pointing at a deleted holder.
EmbyServerCubit *g_serverCubit = nullptr;

// Login checks of one pass in flight at the same time: every server of a usual list at once.
constexpr qsizetype kParallelLoginChecks = 16;

// A task that is complete as soon as it is called, for a place that must return a task but has no
// work.
QCoro::Task<void> nothingToDo()
{
    co_return;
}

// Returns a copy, so the result stays valid when a later emit replaces the list. A server without
// an id never matches, because an empty optional is not equal to a number. No list and no match
// both give none.
std::optional<EmbyServer> findById(const std::optional<QList<EmbyServer>> &servers, qint64 id)
{
    if (!servers)
        return std::nullopt;
    for (const EmbyServer &s : *servers) {
        if (s.id() == id)
            return s;
    }
    return std::nullopt;
}

template <class T>
QList<T> moved(QList<T> list, int from, int to)
{
    // An index outside the list leaves the order as it was, so callers need no range check of
    // their own.
    if (from < 0 || from >= list.size() || to < 0 || to >= list.size())
        return list;
    // `to` is the position in the finished list, counted after the removal. With [A, B, C, D],
    // from 1 and to 3: taking B leaves [A, C, D], and inserting at 3 gives [A, C, D, B].
    T value = list.takeAt(from);
    list.insert(to, std::move(value));
    return list;
}
// `list` with the entry of `id` replaced by `change(entry)`, or with `change(none)` appended when
// no entry has that id.
template <class Entry, class Change>
QList<Entry> upsertById(QList<Entry> list, const QString &id, Change change)
{
    // The first entry with the id keeps its place in the list, and `change` runs exactly once on
    // either path. It gets a copy of the entry, so it can build the new value from the old one.
    for (Entry &entry : list) {
        if (entry.id == id) {
            entry = change(std::optional<Entry>(entry));
            return list;
        }
    }
    list.append(change(std::optional<Entry>()));
    return list;
}

}   // namespace

EmbyServerCubit::EmbyServerCubit()
    : Cubit<EmbyServerState>(EmbyServerState{})
{
    // Both defaults can be swapped by the setters. The system clock may stand still or step back
    // between two passes; initUserInfo makes up for that when it picks a stamp.
    _userInfoFetcher = [](EmbyServer server, bool failover) { return Repository::getUserInfo(std::move(server), failover); };
    _clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

EmbyServerCubit &EmbyServerCubit::instance()
{
    // The pointer is set before the hooks below are connected, so a hook that calls instance()
    // finds this holder instead of building a second one.
    if (!g_serverCubit) {
        g_serverCubit = new EmbyServerCubit();
        if (QCoreApplication::instance())
            g_serverCubit->setParent(QCoreApplication::instance());
        QObject::connect(g_serverCubit, &QObject::destroyed, [] { g_serverCubit = nullptr; });
        HttpUtil &http = HttpUtil::instance();
        http.refreshTokenInterceptor().setReLogin([](EmbyServer server) { return Repository::reLogin(std::move(server)); });
        http.failoverInterceptor().registry().setUpdateRouting(
            [](EmbyServer server, std::optional<ServerRouting> routing) -> QCoro::Task<void> {
                // Looks the holder up at call time rather than capturing it, so the callback does
                // not depend on the holder that existed when it was registered. enableFailover is
                // left at its default here.
                auto pending = EmbyServerCubit::instance().updateSelectedServerRouting(std::move(server), std::move(routing));
                co_await std::move(pending);
            });
        if (!ServerDirectory::current())
            ServerDirectory::install(std::make_shared<AppServerDirectory>());
    }
    return *g_serverCubit;
}

const QSet<qint64> &EmbyServerCubit::finishFailoverServers()
{
    return Repository::finishFailoverServers();
}

QCoro::Task<void> EmbyServerCubit::init()
{
    const ObjectGuard self(this);
    // The list must be in the state before the migration starts, since the migration reads it from
    // there. Passing true only starts the login checks; this await does not wait for their
    // answers.
    auto pending = getServerList(true);
    co_await std::move(pending);
    if (!self)
        co_return;
    auto pending2 = _migrationStrmDirectLinkPlay();
    co_await std::move(pending2);
}

QCoro::Task<void> EmbyServerCubit::getServerList(bool initAvatar)
{
    const ObjectGuard self(this);
    auto pending = Repository::getServerList();
    QList<EmbyServer> servers = co_await std::move(pending);
    if (!self)
        co_return;
    emitState(state().copyWith(servers));
    if (initAvatar) {
        // Runs on; its results arrive later through the state.
        [](ObjectGuard<EmbyServerCubit> holder, QList<EmbyServer> list) -> QCoro::Task<void> {
            // Holder and list arrive as parameters, not captures: parameters are kept in the
            // coroutine's frame, while the lambda object is gone once the statement that started
            // it ends. The guard covers a holder deleted before the work begins.
            if (holder) {
                auto pending2 = holder->initUserInfo(std::move(list));
                co_await std::move(pending2);
            }
        }(self, servers);
    }
}

QCoro::Task<std::optional<User>> EmbyServerCubit::_getUserInfo(EmbyServer server, bool failover)
{
    // The await has to sit inside the try block, or a failure of the running request would pass by
    // the catch. Every failure, whether a refused login or an unreachable server, becomes none, so
    // the caller can't tell them apart.
    try {
        auto pending = _userInfoFetcher(std::move(server), failover);
        co_return co_await std::move(pending);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> EmbyServerCubit::initUserInfo(QList<EmbyServer> servers)
{
    // One stamp marks the whole pass. It is raised above every stamp handed out so far: if the
    // clock says 1000 and an earlier pass already holds 1000, this one gets 1001. The same step
    // keeps stamps rising when the clock goes back.
    qint64 stamp = _clock();
    // Two passes started within one millisecond must still tell apart.
    for (const qint64 previous : std::as_const(_startStamps))
        stamp = std::max(stamp, previous + 1);
    QList<EmbyServer> withIds;
    for (const EmbyServer &server : servers) {
        if (server.id()) {
            // Claiming the id here, before any request goes out, makes an earlier pass lose this
            // server at once, even if its answer is still on the way. Servers without an id can't
            // be claimed and are left out of the checks.
            _startStamps.insert(*server.id(), stamp);
            withIds.append(server);
        }
    }
    const ObjectGuard self(this);
    // A few servers at a time: a list of many servers (a restored backup) must not put a request
    // for each in flight at once. A server that a later pass has taken over is not asked again.
    auto checks = runAtMost(
        kParallelLoginChecks, std::move(withIds),
        [this, stamp](const EmbyServer &server) -> QCoro::Task<void> {
            // Compared when the server's turn comes, not when the pass begins, because a newer
            // pass may have started while this one waited for a free slot.
            if (_startStamps.value(*server.id()) != stamp)
                return nothingToDo();
            return _checkOne(server, stamp);
        },
        [self] { return bool(self); });
    // Completes when the pass has worked through its list, so a caller that awaits initUserInfo
    // also waits for the saves made by the checks.
    co_await std::move(checks);
}

QCoro::Task<void> EmbyServerCubit::_checkOne(EmbyServer server, qint64 stamp)
{
    const ObjectGuard self(this);
    const qint64 id = *server.id();
    std::optional<User> user;
    // Neither the token nor the password can be read: a request would carry no token and end in a
    // login with the empty text, one failed login per start against the account. Nothing is sent;
    // the server shows as inactive and the user is asked to sign in again.
    if (!(server.tokenUnreadable() && server.passwordUnreadable())) {
        // The server's own failover setting decides whether this request may switch to another
        // address.
        auto pending = _getUserInfo(server, server.enableFailover());
        user = co_await std::move(pending);
    }
    // A newer pass may have claimed the server during the request. Its stamp then differs and this
    // older answer is dropped, so a slow early reply can't overwrite a later one.
    if (!self || self->_startStamps.value(id) != stamp)
        co_return;
    // Works on the entry now in the state, not on the `server` argument, which dates from the
    // start of the pass. Edits made while the request ran are kept that way, and a server deleted
    // meanwhile is not saved back.
    const std::optional<EmbyServer> current = findById(state().servers, id);
    if (!current)
        co_return;
    std::optional<EmbyServer> changed;
    if (user) {
        const Authenticate login = current->authenticate();
        // Writes only when something differs: an active server with the same user is left alone,
        // while an inactive one is saved again even if the user is unchanged, to turn it active.
        if (!current->isActive() || !(login.user == *user)) {
            const QString loginJson = QString::fromUtf8(json::dump(login.copyWith(*user).toJson()));
            changed = current->copyWith({.authenticateJson = loginJson, .isActive = true});
        }
    } else if (current->isActive()) {
        // Only the flag changes; the stored login stays, so a later successful check can turn the
        // server active again. A server that is already inactive causes no write.
        changed = current->copyWith({.isActive = false});
    }
    if (!changed || !findById(state().servers, id))
        co_return;
    // The row is stored before the state shows the change. The guard is tested again afterwards
    // because the save is another suspension.
    auto pending2 = Repository::saveServer(*changed);
    co_await std::move(pending2);
    if (!self)
        co_return;
    _emitReplacingId(*changed);
}

void EmbyServerCubit::_emitReplacingId(const EmbyServer &changed)
{
    if (!state().servers)
        return;
    // Edits a copy and emits it whole, so listeners get one finished list. Without a match nothing
    // is emitted.
    QList<EmbyServer> list = *state().servers;
    for (EmbyServer &s : list) {
        if (s.id() == changed.id()) {
            s = changed;
            emitState(EmbyServerState{list});
            return;
        }
    }
}

void EmbyServerCubit::_emitReplacingEqual(const EmbyServer &old, const EmbyServer &changed)
{
    if (!state().servers)
        return;
    QList<EmbyServer> list = *state().servers;
    for (EmbyServer &s : list) {
        // Compares the whole value, not just the id: if any compared field of the entry changed
        // since the caller took its copy, there is no match and the newer entry stays in the
        // state.
        if (s == old) {
            s = changed;
            emitState(EmbyServerState{list});
            return;
        }
    }
}

QCoro::Task<void> EmbyServerCubit::swap(int from, int to)
{
    if (from == to || !state().servers)
        co_return;
    const ObjectGuard self(this);
    // The whole list is renumbered, but only rows whose index differs are written. For A, B, C
    // with indexes 0, 1, 2, swap(0, 1) gives B, A, C: B is saved with 0, A with 1, and C is
    // skipped.
    const QList<EmbyServer> list = moved(*state().servers, from, to);
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).orderIndex() != i) {
            auto pending = Repository::saveServer(list.at(i).copyWith({.orderIndex = qint64(i)}));
            co_await std::move(pending);
        }
    }
    if (!self)
        co_return;
    // The moved copies were never put into the state, so the new order becomes visible through
    // this reload.
    auto pending2 = getServerList();
    co_await std::move(pending2);
}

QCoro::Task<void> EmbyServerCubit::deleteServer(EmbyServer server)
{
    const ObjectGuard self(this);
    auto pending = Repository::deleteServer(server);
    co_await std::move(pending);
    if (!self)
        co_return;
    // Reloads instead of removing the entry locally, so the state reflects what the database holds
    // after the deletion.
    auto pending2 = getServerList();
    co_await std::move(pending2);
}

QCoro::Task<void> EmbyServerCubit::swapLibrary(EmbyServer server, QList<Item> libraries, int from, int to)
{
    if (from == to)
        co_return;
    const QList<Item> ordered = moved(libraries, from, to);
    QStringList ids;
    for (const Item &library : ordered)
        ids << library.id;
    const EmbyServer changed = server.copyWith({.libraryOrderIndexList = ids});
    // Emitted before the save, so the new order shows without waiting for the database. Nothing
    // touches the holder after the await, which is why no guard is taken here.
    _emitReplacingEqual(server, changed);
    auto pending = Repository::saveServer(changed);
    co_await std::move(pending);
}

QCoro::Task<void> EmbyServerCubit::toggleLibraryVisible(EmbyServer server, QString libraryId)
{
    // The list holds the hidden ids, so being absent means visible. Showing a library removes
    // every occurrence of its id, so a duplicate can't keep it hidden.
    QStringList hidden = server.hideLibraryList();
    if (hidden.contains(libraryId))
        hidden.removeAll(libraryId);
    else
        hidden.append(libraryId);
    const EmbyServer changed = server.copyWith({.hideLibraryList = hidden});
    const ObjectGuard self(this);
    auto pending = Repository::saveServer(changed);
    co_await std::move(pending);
    if (self)
        _emitReplacingEqual(server, changed);
}

QCoro::Task<void> EmbyServerCubit::restoreLibraryOrderAndVisible(EmbyServer server)
{
    // Clears both lists in one copy, so listeners see a single change and one row is written.
    const EmbyServer changed = server.copyWith({.hideLibraryList = QStringList(), .libraryOrderIndexList = QStringList()});
    _emitReplacingEqual(server, changed);
    auto pending = Repository::saveServer(changed);
    co_await std::move(pending);
}

QCoro::Task<void> EmbyServerCubit::toggleStrmDirectLinkPlay(EmbyServer server)
{
    const EmbyServer changed = server.copyWith({.strmDirectLinkPlay = !server.strmDirectLinkPlay()});
    const ObjectGuard self(this);
    auto pending = Repository::saveServer(changed);
    co_await std::move(pending);
    // Matched by id, so the entry is found even if another of its fields changed while the save
    // ran.
    if (self)
        _emitReplacingId(changed);
}

QCoro::Task<void> EmbyServerCubit::updateSelectedServerRouting(EmbyServer server, std::optional<ServerRouting> routing,
                                                               std::optional<bool> enableFailover)
{
    EmbyServer::Changes changes;
    // Only the id of the routing is stored on the server, not the routing itself. Called without a
    // routing, it writes an empty id.
    changes.selectedServerRoutingId = routing ? routing->id : QString();
    changes.enableFailover = enableFailover;
    const EmbyServer changed = server.copyWith(changes);
    const ObjectGuard self(this);
    auto pending = Repository::saveServer(changed);
    co_await std::move(pending);
    if (self)
        _emitReplacingId(changed);
}

QCoro::Task<void> EmbyServerCubit::updateServerRouting(EmbyServer server, QList<ServerRouting> routings)
{
    // Replaces the complete list; callers pass every routing that should remain, not just the
    // changed one.
    const EmbyServer changed = server.copyWith({.serverRoutingList = routings});
    const ObjectGuard self(this);
    auto pending = Repository::saveServer(changed);
    co_await std::move(pending);
    if (self)
        _emitReplacingId(changed);
}

QCoro::Task<void> EmbyServerCubit::updateMainServerRouting(EmbyServer server, ServerRouting routing)
{
    EmbyServer::Changes changes;
    // Changes the server's own address and name; the list of additional routings is not touched.
    changes.serverUrl = routing.url;
    changes.mainRoutingName = routing.name;   // none keeps the current name
    const EmbyServer changed = server.copyWith(changes);
    const ObjectGuard self(this);
    auto pending = Repository::saveServer(changed);
    co_await std::move(pending);
    if (self)
        _emitReplacingId(changed);
}

QCoro::Task<void> EmbyServerCubit::swapServerRouting(EmbyServer server, int from, int to)
{
    if (from == to)
        co_return;
    // Same order of steps as swapLibrary: state first, then the save, with no access to the holder
    // afterwards.
    const EmbyServer changed = server.copyWith({.serverRoutingList = moved(server.serverRoutingList(), from, to)});
    _emitReplacingEqual(server, changed);
    auto pending = Repository::saveServer(changed);
    co_await std::move(pending);
}

QCoro::Task<void> EmbyServerCubit::updateRemark(EmbyServer server, QString remark)
{
    const ObjectGuard self(this);
    auto pending = Repository::saveServer(server.copyWith({.remark = remark}));
    co_await std::move(pending);
    if (self)
        getServerList();   // not awaited: the reload arrives through the state
}

QCoro::Task<void> EmbyServerCubit::setIconUrl(EmbyServer server, QString iconUrl)
{
    const ObjectGuard self(this);
    auto pending = Repository::saveServer(server.copyWith({.iconUrl = iconUrl}));
    co_await std::move(pending);
    if (self)
        getServerList();   // not awaited: the reload arrives through the state
}

QCoro::Task<void> EmbyServerCubit::updateViewCoverType(EmbyServer server, QString id, ViewTab tab,
                                                       ViewCoverType coverType)
{
    // An existing entry for this view is rebuilt from its own tab map with the one tab set; a view
    // seen for the first time gets a map holding just this tab.
    const QList<ViewCoverTypeData> list =
        upsertById(server.viewCoverTypeList(), id, [&](const std::optional<ViewCoverTypeData> &data) {
            return data ? data->copyWith(data->coverTypeData.with(tab, coverType))
                        : ViewCoverTypeData{id, TabMap<ViewCoverType>{{tab, coverType}}};
        });
    const EmbyServer changed = server.copyWith({.viewCoverTypeList = list});
    const ObjectGuard self(this);
    auto pending = Repository::saveServer(changed);
    co_await std::move(pending);
    if (self)
        _emitReplacingEqual(server, changed);
}

QCoro::Task<void> EmbyServerCubit::updateViewSortData(EmbyServer server, QString id, ViewTab tab, SortBy sortBy,
                                                      SortOrder sortOrder)
{
    const SortData value{sortBy, sortOrder};
    // The sort field and its direction are stored together as one value per tab, so changing
    // either one passes both.
    const QList<ViewSortData> list =
        upsertById(server.viewSortList(), id, [&](const std::optional<ViewSortData> &data) {
            return data ? data->copyWith(data->sortData.with(tab, value)) : ViewSortData{id, TabMap<SortData>{{tab, value}}};
        });
    const EmbyServer changed = server.copyWith({.viewSortList = list});
    const ObjectGuard self(this);
    auto pending = Repository::saveServer(changed);
    co_await std::move(pending);
    if (self)
        _emitReplacingEqual(server, changed);
}

QCoro::Task<void> EmbyServerCubit::updateViewFilter(EmbyServer server, QString id, ViewFilterPlayState playState,
                                                    bool favoritesOnly, QList<Item> genres, QList<Item> tags,
                                                    QList<Item> years, QList<Item> studios,
                                                    QList<Item> officialRatings)
{
    const ViewFilterData filter{id, playState, favoritesOnly, genres, tags, years, studios, officialRatings};
    // Unlike the cover type and the sort order, a filter is not merged: the callback ignores the
    // old entry and the new filter takes its place completely, so callers must pass every
    // criterion, including unchanged ones.
    const QList<ViewFilterData> list =
        upsertById(server.viewFilterList(), id, [&](const std::optional<ViewFilterData> &) { return filter; });
    const EmbyServer changed = server.copyWith({.viewFilterList = list});
    const ObjectGuard self(this);
    auto pending = Repository::saveServer(changed);
    co_await std::move(pending);
    if (self)
        _emitReplacingEqual(server, changed);
}

QCoro::Task<void> EmbyServerCubit::_migrationStrmDirectLinkPlay()
{
    // A missing flag counts as not done, so the first start runs the migration.
    auto pending = StorageUtil::getBool(QString::fromLatin1(migrateStrmDirectLinkPlayKey));
    const std::optional<bool> done = co_await std::move(pending);
    if (done.value_or(false))
        co_return;
    const ObjectGuard self(this);
    const AppConfigCubit *config = AppConfigCubit::instance();
    // Without a configuration holder the setting counts as off, and no server is changed.
    const bool setting = config && config->state().strmDirectLinkPlay;
    if (setting && state().servers) {
        QList<EmbyServer> list;
        for (const EmbyServer &server : *state().servers)
            list.append(server.copyWith({.strmDirectLinkPlay = true}));
        // The rows first: a run that ends half-way tries again next time instead of leaving some
        // servers unchanged for good.
        for (const EmbyServer &server : list) {
            auto pending2 = Repository::saveServer(server);
            co_await std::move(pending2);
        }
        // Leaving here skips the flag below, so the migration is tried again at the next start.
        if (!self)
            co_return;
        emitState(EmbyServerState{list});
    }
    // Also reached when the setting is off: the flag is then stored without any server being
    // changed, and switching the setting on later does not trigger the migration.
    auto pending3 = StorageUtil::putBool(QString::fromLatin1(migrateStrmDirectLinkPlayKey), true);
    co_await std::move(pending3);
}

std::optional<qint64> CurrentEmbyServerCubit::shellInitialId(const std::optional<QList<EmbyServer>> &servers,
                                                             std::optional<qint64> lastUsedLibraryId)
{
    if (!servers || servers->isEmpty())
        return std::nullopt;
    // With servers 3, 5 and 8, a last used id of 5 gives 5, while 9, which is no longer in the
    // list, falls through to the first server and gives 3.
    if (lastUsedLibraryId) {
        for (const EmbyServer &s : *servers) {
            if (s.id() == lastUsedLibraryId)
                return s.id();
        }
    }
    return servers->first().id();
}

EmbyServer embyServerById(qint64 id)
{
    const std::optional<QList<EmbyServer>> &servers = EmbyServerCubit::instance().state().servers;
    // Two separate errors: a list that is not loaded yet may still come to hold the id, whereas a
    // loaded list without it means the server is not saved.
    if (!servers)
        throw ServerLookupError("The server list is not loaded");
    if (const std::optional<EmbyServer> server = findById(servers, id))
        return *server;
    throw ServerLookupError("No saved server has the id " + std::to_string(id));
}

std::optional<EmbyServer> embyServerByIdMaybe(std::optional<qint64> id)
{
    if (!id)
        return std::nullopt;
    // A missing id, a list not loaded and an unknown id all give none, so callers that need the
    // reason use embyServerById.
    return findById(EmbyServerCubit::instance().state().servers, *id);
}

QList<qint64> getAvailableFederatedServerIds(const std::optional<QList<EmbyServer>> &servers)
{
    QList<qint64> ids;
    if (!servers)
        return ids;
    for (const EmbyServer &server : *servers) {
        // For servers 1, one without an id, 3 with hideFederated on, and 4, the result is 1, 4.
        if (server.id() && !server.hideFederated())
            ids.append(*server.id());
    }
    return ids;
}

QList<qint64> getAvailableFederatedServerIds()
{
    return getAvailableFederatedServerIds(EmbyServerCubit::instance().state().servers);
}

std::optional<qint64> embyServerIdMaybe(const CurrentEmbyServerCubit *current)
{
    // A null holder throws even in this form; none is returned only when a holder exists but has
    // no id.
    if (!current)
        throw ServerLookupError("No current server holder above this page");
    return current->state();
}

qint64 embyServerId(const CurrentEmbyServerCubit *current)
{
    // Builds on the Maybe form, so a null holder fails there with its own message and only the
    // empty holder is handled here.
    const std::optional<qint64> id = embyServerIdMaybe(current);
    if (!id)
        throw ServerLookupError("The current server holder holds no server");
    return *id;
}

EmbyServer embyServer(const CurrentEmbyServerCubit *current)
{
    return embyServerById(embyServerId(current));
}

std::optional<EmbyServer> embyServerMaybe(const CurrentEmbyServerCubit *current)
{
    // None covers a missing or empty holder only. An id that is set but can't be found in the list
    // still throws, through embyServerById.
    if (!current || !current->state())
        return std::nullopt;
    return embyServerById(*current->state());
}
