/*
 * Carries out the commands of the server list and builds its rows afresh on each read from the
 * server holder's state. Commands take a server id, look the stored server up at call time and
 * hand it to EmbyServerCubit, whose state change makes the view read the rows again. Choosing,
 * finishing an edit and deleting the current server share one helper that moves the current-server
 * holder and records the id in the settings.
 */
#include "pages/server/server_list_actions.h"

#include "common/global/app_config_cubit.h"
#include "common/router/app_router.h"
#include "common/router/app_shell.h"
#include "common/state/emby_server_cubit.h"
#include "common/state/item_cubit.h"
#include "s.h"

namespace {

QString nameOf(const EmbyServer &server)
{
    const QString display = server.displayName().value_or(QString());
    return display.isEmpty() ? server.serverName() : display;
}

}   // namespace

// Two sources trigger rowsChanged because a row mixes both: its fields come from the server
// holder, its `selected` mark from the current-server holder.
ServerListActions::ServerListActions(AppRouter *router, RefreshCubit *refresh, AppConfigCubit *config,
                                     EmbyServerCubit *servers, QObject *parent)
    : QObject(parent),
      _router(router ? router : AppRouter::instance()),
      _refresh(refresh ? refresh : (MyAppState::instance() ? MyAppState::instance()->refreshCubit() : nullptr)),
      _config(config ? config : AppConfigCubit::instance()),
      _servers(servers ? servers : &EmbyServerCubit::instance())
{
    if (_servers)
        connect(_servers, &CubitBase::stateChanged, this, &ServerListActions::rowsChanged);
    if (CurrentServerHolder *current = _current())
        connect(current, &CubitBase::stateChanged, this, &ServerListActions::rowsChanged);
}

CurrentServerHolder *ServerListActions::_current() const
{
    return _router ? _router->shellServer() : nullptr;
}

// No loaded list gives no rows. A server without an id gets -1, and `selected` asks for a current
// id first, because two empty optionals compare equal and would mark a server without an id.
QList<ServerListRow> ServerListActions::rows() const
{
    QList<ServerListRow> list;
    if (!_servers || !_servers->state().servers)
        return list;
    const CurrentServerHolder *current = _current();
    const std::optional<qint64> currentId = current ? current->state() : std::nullopt;
    for (const EmbyServer &server : *_servers->state().servers) {
        ServerListRow row{.id = server.id().value_or(-1),
                          .name = nameOf(server),
                          .remark = server.remark(),
                          .isActive = server.isActive(),
                          .strmDirectLinkPlay = server.strmDirectLinkPlay(),
                          .selected = currentId.has_value() && server.id() == currentId};
        if (server.lastWatchedDate()) {
            // A failure while making the date text leaves it empty and keeps the row.
            try {
                row.lastWatchedDate = server.getLastWatchedDateString(S::current()).value_or(QString());
            } catch (...) {
            }
        }
        list.append(row);
    }
    return list;
}

void ServerListActions::_updateCurrentServer(std::optional<qint64> id)
{
    if (CurrentServerHolder *current = _current())
        current->emitServerId(id);
    // Without an id the setting keeps the server chosen last.
    if (id && _config) {
        AppConfigUpdate changes;
        changes.lastUsedLibraryId = *id;
        _config->update(changes);
    }
}

// The stored server is read first, and its login is checked last, only when it is marked inactive.
// On "/" and "/favorite" the page stays and is refreshed under its own path; elsewhere branch 0 is
// opened instead.
void ServerListActions::selectServer(qint64 id)
{
    const std::optional<EmbyServer> server = embyServerByIdMaybe(id);
    _updateCurrentServer(id);
    if (_router) {
        const QString path = _router->currentPath();
        if (path == QLatin1String("/") || path == QLatin1String("/favorite")) {
            if (_refresh)
                _refresh->refresh(path);
        } else {
            _router->goBranch(0);
        }
    }
    if (server && !server->isActive() && _servers)
        _servers->initUserInfo({*server});
}

// The indices are positions in `rows`, which has the order of the stored list, so they pass on
// unchanged.
void ServerListActions::moveServer(int from, int to)
{
    if (from == to || !_servers)
        return;
    _servers->swap(from, to);
}

bool ServerListActions::toggleStrmDirectLinkPlay(qint64 id)
{
    const std::optional<EmbyServer> server = embyServerByIdMaybe(id);
    if (!server || !_servers)
        return false;
    // Off now means the user wants it on: nothing is changed yet, and true asks the view to
    // confirm. An unknown id also changes nothing but returns false, so no question appears.
    if (!server->strmDirectLinkPlay())
        return true;
    _servers->toggleStrmDirectLinkPlay(*server);
    return false;
}

void ServerListActions::setStrmDirectLinkPlayConfirmed(qint64 id)
{
    const std::optional<EmbyServer> server = embyServerByIdMaybe(id);
    // The holder's call flips the value, so the setting must still be off here; a second
    // confirmation would otherwise turn it off again.
    if (server && !server->strmDirectLinkPlay() && _servers)
        _servers->toggleStrmDirectLinkPlay(*server);
}

// Goes to branch 0 and refreshes whichever page was shown, unlike selectServer, which stays on the
// favourites page.
void ServerListActions::editFinished(qint64 id)
{
    _updateCurrentServer(id);
    if (_router)
        _router->goBranch(0);
    if (_refresh)
        _refresh->refresh();
}

void ServerListActions::setIconUrl(qint64 id, const QString &url)
{
    if (const std::optional<EmbyServer> server = embyServerByIdMaybe(id); server && _servers)
        _servers->setIconUrl(*server, url);
}

void ServerListActions::updateRemark(qint64 id, const QString &remark)
{
    if (const std::optional<EmbyServer> server = embyServerByIdMaybe(id); server && _servers)
        _servers->updateRemark(*server, remark);
}

void ServerListActions::deleteServer(qint64 id)
{
    const std::optional<EmbyServer> server = embyServerByIdMaybe(id);
    if (!server || !_servers)
        return;
    // Moves away before deleting, so the current-server holder does not keep the id of a deleted
    // server. The first other server in list order takes over: with ids 4, 7, 9 and 4 current, 7
    // is next; with 7 current, 4 is. Deleting the last server clears the current id.
    const CurrentServerHolder *current = _current();
    if (current && current->state() && *current->state() == id) {
        std::optional<qint64> next;
        for (const EmbyServer &other : _servers->state().servers.value_or(QList<EmbyServer>())) {
            if (other.id() != id) {
                next = other.id();
                break;
            }
        }
        _updateCurrentServer(next);
        if (_router)
            _router->goBranch(0);
    }
    _servers->deleteServer(*server);
}

QString ServerListActions::displayName(qint64 id) const
{
    const std::optional<EmbyServer> server = embyServerByIdMaybe(id);
    return server ? nameOf(*server) : QString();
}
