/*
 * Holds the address rows of one stored server, measures how fast each address answers and saves
 * changes to them. Row 0 stands for failover, row 1 for the main address and the rows from 2 on
 * for the server's additional routings, an order that the index checks rely on. Edits go to
 * EmbyServerCubit, and after the save initData rebuilds the rows from the stored server. A latency
 * is empty before measuring, 0 while it runs, -1 after a failure and otherwise milliseconds.
 * Coroutines hold a guard on the object, since it can be destroyed while they wait.
 */
#include "pages/server/server_routing_cubit.h"
#include "utils/redact.h"
#include "common/state/holder_guard.h"

#include <QPointer>

#include <vector>

#include "common/network/repository.h"
#include "common/state/emby_server_cubit.h"
#include "pages/server/uuid_v8.h"
#include "s.h"

namespace {

// Returns the translated text, or the given fallback when reading the translation throws.
QString text(QString (S::*getter)() const, const char *fallback)
{
    try {
        return (S::current().*getter)();
    } catch (...) {
        return QString::fromLatin1(fallback);
    }
}

}   // namespace

ServerRoutingCubit::ServerRoutingCubit(qint64 serverId, QObject *parent, Clock clock)
    : Cubit<QList<ServerRoutingData>>({}, parent), _serverId(serverId), _clock(std::move(clock))
{
    // Started first because the default clock reads the time elapsed on it. A clock passed in
    // replaces that default.
    _timer.start();
    if (!_clock)
        _clock = [this] { return _timer.elapsed(); };
    connect(this, &CubitBase::stateChanged, this, &ServerRoutingCubit::rowsChanged);
    // The radio marks follow the stored fields.
    connect(&EmbyServerCubit::instance(), &CubitBase::stateChanged, this, &ServerRoutingCubit::rowsChanged);
    // Comes after the connections, so that filling the rows already reaches rowsChanged.
    initData();
}

// Two additional routings give four rows: failover, main address, then the two. Each rebuild
// clears the measured latencies. If the server is not found, the rows stay as they were.
void ServerRoutingCubit::initData()
{
    const std::optional<EmbyServer> server = embyServerByIdMaybe(_serverId);
    if (!server)
        return;
    QList<ServerRoutingData> rows;
    rows.append({ServerRouting{QString(), text(&S::failoverDescription, "failoverDescription"),
                               text(&S::failover, "Failover")},
                 std::nullopt});
    const QString mainName = server->mainRoutingName().isEmpty() ? text(&S::mainRouting, "Main Routing")
                                                                 : server->mainRoutingName();
    rows.append({ServerRouting{QString(), server->serverUrl(), mainName}, std::nullopt});
    for (const ServerRouting &routing : server->serverRoutingList())
        rows.append({routing, std::nullopt});
    emitState(rows, true);
}

bool ServerRoutingCubit::measuring() const
{
    // A row not measured yet has an empty latency, which does not equal 0 and so does not count.
    for (const ServerRoutingData &row : state()) {
        if (row.latency == 0)
            return true;
    }
    return false;
}

QList<ServerRoutingRow> ServerRoutingCubit::rows() const
{
    const std::optional<EmbyServer> server = embyServerByIdMaybe(_serverId);
    const bool failover = server && server->enableFailover();
    const QString selected = server ? server->selectedServerRoutingId() : QString();
    QList<ServerRoutingRow> list;
    const QList<ServerRoutingData> &data = state();
    for (int i = 0; i < data.size(); ++i) {
        const ServerRouting &routing = data.at(i).serverRouting;
        const QString name = routing.name.value_or(QString());
        // With failover on, only row 0 is checked. With it off, the row whose id equals the
        // selected one is; the main row's id is empty, so an empty selection checks row 1.
        list.append({.index = i,
                     .id = routing.id,
                     // Shown with the password of "user:password@" masked.
                     .title = name.isEmpty() ? redact::secrets(routing.url) : name,
                     .subtitle = name.isEmpty() ? QString() : redact::secrets(routing.url),
                     .name = name,
                     .url = routing.url,
                     .checked = i == 0 ? failover : (!failover && selected == routing.id),
                     .failed = data.at(i).latency == -1,
                     .editable = i >= 1,
                     .movable = i >= 2});
    }
    return list;
}

void ServerRoutingCubit::_setLatency(const QString &id, qint64 latency)
{
    QList<ServerRoutingData> rows = state();
    // Starts at 1 because row 0 has the same empty id as the main row and would otherwise take its
    // result. Going by id, not index, keeps a result with its address if rows moved meanwhile; a
    // result for a row that is gone is dropped.
    for (int i = 1; i < rows.size(); ++i) {
        if (rows.at(i).serverRouting.id == id) {
            rows[i] = rows.at(i).copyWith(latency);
            emitState(rows, true);
            return;
        }
    }
}

// Takes the routing by value, so the coroutine keeps its own copy while it waits.
QCoro::Task<void> ServerRoutingCubit::_pingOne(ServerRouting routing)
{
    const ObjectGuard self(this);
    // Read before the request is made: a start at 1000 and an answer at 1042 give 42, an answer
    // within the same millisecond gives 1.
    const qint64 start = _clock();
    bool ok = true;
    try {
        auto request = Repository::getServerPublicInfo(routing.url);
        co_await std::move(request);
    } catch (...) {
        ok = false;
    }
    // The object may have been destroyed or closed during the request; the result is then
    // discarded.
    if (!self || self->isClosed())
        co_return;
    // Whole milliseconds, and never 0: 0 marks a row still being measured.
    self->_setLatency(routing.id, ok ? qMax<qint64>(1, self->_clock() - start) : -1);
}

QCoro::Task<void> ServerRoutingCubit::ping()
{
    QList<ServerRoutingData> rows = state();
    QList<ServerRouting> targets;
    for (int i = 1; i < rows.size(); ++i) {
        rows[i] = rows.at(i).copyWith(0);
        targets.append(rows.at(i).serverRouting);
    }
    // The zeros go out before the first request starts, so they cannot overwrite a result that has
    // already arrived.
    emitState(rows, true);
    // QCoro tasks begin when called, so the addresses are measured side by side and the second
    // loop only waits for them. A failed request is caught in _pingOne and does not stop the
    // others.
    std::vector<QCoro::Task<void>> running;
    for (const ServerRouting &routing : targets)
        running.push_back(_pingOne(routing));
    for (QCoro::Task<void> &task : running)
        co_await std::move(task);
}

QCoro::Task<void> ServerRoutingCubit::updateOrInsertServerRouting(ServerRouting routing)
{
    const ObjectGuard self(this);
    const std::optional<EmbyServer> server = embyServerByIdMaybe(_serverId);
    if (!server)
        co_return;
    QList<ServerRouting> list = server->serverRoutingList();
    bool replaced = false;
    // An entry with the same id is replaced where it stands, which keeps the order; an unknown id
    // goes to the end. A failed save throws to the caller, and the rows are not rebuilt.
    for (ServerRouting &entry : list) {
        if (entry.id == routing.id) {
            entry = routing;
            replaced = true;
        }
    }
    if (!replaced)
        list.append(routing);
    auto pending = EmbyServerCubit::instance().updateServerRouting(*server, list);
    co_await std::move(pending);
    if (self)
        self->initData();
}

QCoro::Task<void> ServerRoutingCubit::updateMainServerRouting(ServerRouting routing)
{
    const ObjectGuard self(this);
    const std::optional<EmbyServer> server = embyServerByIdMaybe(_serverId);
    if (!server)
        co_return;
    auto pending = EmbyServerCubit::instance().updateMainServerRouting(*server, routing);
    co_await std::move(pending);
    if (self)
        self->initData();
}

QCoro::Task<void> ServerRoutingCubit::deleteServerRouting(ServerRouting routing)
{
    const ObjectGuard self(this);
    // A local copy, because the id is needed again after a wait, when the object may be gone.
    const qint64 serverId = _serverId;
    std::optional<EmbyServer> server = embyServerByIdMaybe(serverId);
    if (!server)
        co_return;
    QList<ServerRouting> list = server->serverRoutingList();
    list.removeIf([&](const ServerRouting &entry) { return entry.id == routing.id; });
    // If the deleted routing is the selected one, the selection is cleared first, so the stored
    // server does not point to an address no longer in its list.
    if (server->selectedServerRoutingId() == routing.id) {
        // Back to the main address; failover keeps its value.
        auto select = EmbyServerCubit::instance().updateSelectedServerRouting(*server, std::nullopt);
        co_await std::move(select);
        // Read again because the copy held here dates from before the selection was changed.
        server = embyServerByIdMaybe(serverId);
        if (!server)
            co_return;
    }
    auto pending = EmbyServerCubit::instance().updateServerRouting(*server, list);
    co_await std::move(pending);
    if (self)
        self->initData();
}

void ServerRoutingCubit::startPing()
{
    // Returns at once; the task runs on by itself and its results arrive as state changes.
    ping();
}

// Row 0 turns failover on and clears the selection; any other row turns it off and selects its
// routing. The rows are not touched here: the marks change once EmbyServerCubit reports its new
// state.
void ServerRoutingCubit::selectRow(int index)
{
    const std::optional<EmbyServer> server = embyServerByIdMaybe(_serverId);
    if (!server || index < 0 || index >= state().size())
        return;
    if (index == 0)
        EmbyServerCubit::instance().updateSelectedServerRouting(*server, std::nullopt, true);
    else
        EmbyServerCubit::instance().updateSelectedServerRouting(*server, state().at(index).serverRouting, false);
}

void ServerRoutingCubit::deleteRow(int index)
{
    // Rows 0 and 1, failover and the main address, cannot be deleted.
    if (index < 2 || index >= state().size())
        return;
    deleteServerRouting(state().at(index).serverRouting);
}

void ServerRoutingCubit::moveRow(int from, int to)
{
    if (from < 2 || to < 2 || from >= state().size() || to >= state().size() || from == to)
        return;
    const std::optional<EmbyServer> server = embyServerByIdMaybe(_serverId);
    if (!server)
        return;
    const ObjectGuard self(this);
    // The stored list lacks the two fixed rows, hence the minus 2: moving row 3 to row 2 swaps
    // entries 1 and 0.
    auto pending = EmbyServerCubit::instance().swapServerRouting(*server, from - 2, to - 2);
    pending.then([self] {
        if (self)
            self->initData();
    });
}

void ServerRoutingCubit::submitRouting(bool adding, const QString &id, const QString &name, const QString &url)
{
    // One save at a time: a second submit while `_saving` is set is ignored.
    if (_saving || isClosed())
        return;
    _saving = true;
    emit savingChanged();
    // A new routing gets a fresh id and is therefore appended. An edited one keeps its id, and the
    // empty id of row 1 leads to the main address below.
    ServerRouting routing{adding ? createUuidV8() : id, url, name};
    // The lambda captures nothing and takes all it needs as parameters, which live in the
    // coroutine's frame; captures would be gone with the lambda when submitRouting returns.
    auto run = [](ObjectGuard<ServerRoutingCubit> self, ServerRouting routing) -> QCoro::Task<void> {
        bool saved = false;
        try {
            auto save = routing.id.isEmpty() ? self->updateMainServerRouting(routing)
                                             : self->updateOrInsertServerRouting(routing);
            co_await std::move(save);
            saved = true;
        } catch (...) {
            // Not saved: the add/edit dialog stays open with what was typed.
        }
        if (!self)
            co_return;
        // Cleared on success and failure alike, so that another submit is possible.
        self->_saving = false;
        emit self->savingChanged();
        if (!saved || self->isClosed())
            co_return;
        // The rebuilt rows have no latencies, so measuring starts again; routingSaved does not
        // wait for it.
        self->ping();
        emit self->routingSaved();
    };
    run(ObjectGuard(this), std::move(routing));
}
