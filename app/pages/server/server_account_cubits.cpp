/*
 * Runs the requests behind the three dialogs and turns progress and answers into cubit state the
 * view can bind to. Work that starts from an id first looks the server up in the shared list and
 * ends quietly when it is no longer there. The library rows are not stored: they are computed from
 * the fetched libraries plus the order and hidden ids in the server record, so changes go to
 * EmbyServerCubit and come back through its stateChanged. Because a dialog can vanish during a
 * co_await, an ObjectGuard is taken before waiting and tested afterwards.
 */
#include "pages/server/server_account_cubits.h"
#include "common/state/holder_guard.h"

#include <QPointer>

#include <algorithm>
#include <vector>

#include "common/network/error_toast.h"
#include "common/network/repository.h"
#include "common/state/emby_server_cubit.h"
#include "s.h"

// --- password -------------------------------------------------------------------------------------

QCoro::Task<bool> ServerUpdatePasswordCubit::updatePassword(EmbyServer server, QString oldPassword,
                                                            QString newPassword)
{
    const ObjectGuard self(this);
    // A QCoro task runs at once up to its first suspension, so the running flag is already set
    // when the call returns; confirm relies on this to drop a second press.
    emitState(true);
    bool ok = false;
    try {
        auto request = Repository::updatePassword(server, oldPassword, newPassword);
        // A refusal by the server throws here, which skips the save below and leaves the stored
        // password as it was.
        co_await std::move(request);
        // The record as the list holds it now: a change made meanwhile (a remark, the order)
        // is kept.
        const EmbyServer current = server.id() ? embyServerByIdMaybe(server.id()).value_or(server) : server;
        auto save = Repository::saveServer(current.copyWith({.password = newPassword}));
        co_await std::move(save);
        ok = true;
    } catch (...) {
        if (self && !self->isClosed())
            ErrorExtension::toast(std::current_exception(), false);
    }
    // Placed after the try block so that success and failure both end the running state.
    if (self)
        self->emitState(false);
    co_return ok;
}

void ServerUpdatePasswordCubit::confirm(qint64 serverId, const QString &oldPassword, const QString &newPassword,
                                        const QString &confirmation)
{
    if (state())
        return;
    // Matching texts give an empty string, which also clears the error left by an earlier attempt.
    const QString mismatch = newPassword != confirmation ? S::current().confirmPasswordNotMatch() : QString();
    if (mismatch != _mismatchError) {
        _mismatchError = mismatch;
        emit mismatchErrorChanged();
    }
    if (!mismatch.isEmpty())
        return;
    const std::optional<EmbyServer> server = embyServerByIdMaybe(serverId);
    if (!server)
        return;
    const ObjectGuard self(this);
    // updatePassword takes its arguments by value: the coroutine outlives this call, and
    // references to the caller's strings could dangle after its first suspension.
    auto task = updatePassword(*server, oldPassword, newPassword);
    task.then([self](bool ok) {
        if (!ok || !self || self->isClosed())
            return;
        EmbyServerCubit::instance().getServerList();
        ToastUtil::showToast(S::current().updatePasswordSuccess(), ToastSeverity::information);
        emit self->succeeded();
    });
}

// --- libraries ------------------------------------------------------------------------------------

LibraryManageCubit::LibraryManageCubit(qint64 serverId, QObject *parent)
    : Cubit<LibraryManageState>({}, parent), _serverId(serverId)
{
    connect(this, &CubitBase::stateChanged, this, &LibraryManageCubit::rowsChanged);
    // The rows also depend on the stored order and hidden ids, so a change in the shared server
    // list must announce them even when this cubit's own state stays the same.
    connect(&EmbyServerCubit::instance(), &CubitBase::stateChanged, this, &LibraryManageCubit::rowsChanged);
}

QList<Item> LibraryManageCubit::ordered(const QList<Item> &libraries, const QStringList &order)
{
    if (order.isEmpty())
        return libraries;
    std::vector<Item> sorted(libraries.begin(), libraries.end());
    // An id missing from the order gets the place one past the last. With libraries A, B, C, D and
    // the order C, A the places are 1, 2, 0, 2, which gives C, A, B, D.
    const auto place = [&order](const Item &item) {
        const qsizetype at = order.indexOf(item.id);
        return at < 0 ? order.size() : at;
    };
    // Unlisted libraries share one place, so the sort must be stable; otherwise B and D in the
    // example could change places.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Item &a, const Item &b) { return place(a) < place(b); });
    return QList<Item>(sorted.begin(), sorted.end());
}

QList<LibraryManageRow> LibraryManageCubit::rows() const
{
    QList<LibraryManageRow> list;
    const std::optional<EmbyServer> server = embyServerByIdMaybe(_serverId);
    if (!server)
        return list;
    for (const Item &library : ordered(state().libraries, server->libraryOrderIndexList())) {
        list.append({.id = library.id, .name = library.name, .hidden = server->hideLibraryList().contains(library.id)});
    }
    return list;
}

QCoro::Task<void> LibraryManageCubit::getLibraryList()
{
    const std::optional<EmbyServer> server = embyServerByIdMaybe(_serverId);
    if (!server)
        co_return;
    const ObjectGuard self(this);
    // The old libraries are dropped while loading, so the rows are empty until the answer arrives.
    emitState({true, {}});
    try {
        auto request = Repository::getViews(*server, CacheMode::networkOnlyAndUpdate);
        const ItemList views = co_await std::move(request);
        if (self)
            self->emitState({false, views.items});
    } catch (...) {
        if (self && !self->isClosed()) {
            // Loading has to end on failure too; the list then stays empty.
            self->emitState({false, {}});
            ErrorExtension::toast(std::current_exception());
        }
    }
}

void LibraryManageCubit::toggleVisible(const QString &libraryId)
{
    if (const std::optional<EmbyServer> server = embyServerByIdMaybe(_serverId))
        EmbyServerCubit::instance().toggleLibraryVisible(*server, libraryId);
}

void LibraryManageCubit::moveLibrary(int from, int to)
{
    const std::optional<EmbyServer> server = embyServerByIdMaybe(_serverId);
    if (!server || from == to)
        return;
    // The positions count rows as displayed, not as fetched, so the same ordering is rebuilt
    // before they are checked and used. With three rows, 0 to 2 are valid.
    const QList<Item> shown = ordered(state().libraries, server->libraryOrderIndexList());
    if (from < 0 || to < 0 || from >= shown.size() || to >= shown.size())
        return;
    EmbyServerCubit::instance().swapLibrary(*server, shown, from, to);
}

void LibraryManageCubit::restoreDefault()
{
    if (const std::optional<EmbyServer> server = embyServerByIdMaybe(_serverId))
        EmbyServerCubit::instance().restoreLibraryOrderAndVisible(*server);
}

// --- statistics -----------------------------------------------------------------------------------

QCoro::Task<void> LibraryStatisticsCubit::getLibraryCounts()
{
    const std::optional<EmbyServer> server = embyServerByIdMaybe(_serverId);
    if (!server)
        co_return;
    // Cleared before either request starts; a flag left from an earlier load would discard this
    // load's cached answer.
    _networkShown = false;
    auto cached = _getLibraryCounts(*server, CacheMode::cacheOnly);
    // Both tasks are already under way before the first co_await, so waiting for the cached one
    // does not delay the network request. Each handles its own exceptions, so a failed cache read
    // does not keep the network answer from being awaited.
    auto network = _getLibraryCounts(*server, CacheMode::networkOnlyAndUpdate);
    co_await std::move(cached);
    co_await std::move(network);
}

QCoro::Task<void> LibraryStatisticsCubit::_getLibraryCounts(EmbyServer server, CacheMode mode)
{
    const ObjectGuard self(this);
    try {
        auto request = Repository::getLibraryCounts(server, mode);
        const LibraryCounts counts = co_await std::move(request);
        if (!self || self->isClosed())
            co_return;
        if (mode == CacheMode::cacheOnly && self->_networkShown)
            co_return;   // older than what is shown
        // Set only after a successful answer: when the network request fails, a cached answer
        // arriving later is still shown.
        if (mode != CacheMode::cacheOnly)
            self->_networkShown = true;
        self->emitState(counts, true);
    } catch (const HttpError &error) {
        if (self && !self->isClosed() && !error.isNotFoundResponseCache())
            ErrorExtension::toast(error);
    } catch (...) {
        if (self && !self->isClosed())
            ErrorExtension::toast(std::current_exception());
    }
}
