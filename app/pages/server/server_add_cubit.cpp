/*
 * Performs a login as a chain of awaited steps: public server information, authentication, saving
 * the record, reloading the shared server list. An exception in any step leaves the chain, shows a
 * toast and gives no id, and nothing is saved until both server answers are in. The bool state
 * serves as progress display and as lock. The view enters through login, which resolves the server
 * id and turns a successful result into the finished signal.
 */
#include "pages/server/server_add_cubit.h"
#include "common/state/holder_guard.h"

#include <QPointer>

#include "common/network/error_toast.h"
#include "common/network/repository.h"
#include "common/state/emby_server_cubit.h"
#include "pages/server/server_address.h"
#include "s.h"
#include "utils/json.h"

QCoro::Task<std::optional<qint64>> ServerAddCubit::loginServer(QString displayName, std::optional<EmbyServer> server,
                                                               QString password, QString url, QString username)
{
    // No suspension lies between this test and emitState(true), so two calls on the same thread
    // cannot both get past it.
    if (state() || isClosed())
        co_return std::nullopt;
    const ObjectGuard self(this);
    emitState(true);
    std::optional<qint64> id;
    try {
        auto infoRequest = Repository::getServerPublicInfo(url);
        const EmbyServerPublicInfo info = co_await std::move(infoRequest);
        auto loginRequest = Repository::authenticate(password, url, username);
        const Authenticate login = co_await std::move(loginRequest);
        const QString loginJson = QString::fromUtf8(json::dump(login.toJson()));
        // The requests went to the address as typed; only scheme and host are case-insensitive.
        const QString storedUrl = server_address::normalizeStoredUrl(url);
        EmbyServer record;
        if (server) {
            // Editing starts from the existing record, so what a login does not supply, such as
            // its place in the list, is carried over.
            EmbyServer::Changes changes;
            changes.displayName = displayName;
            changes.serverUrl = storedUrl;
            changes.serverName = info.serverName;
            changes.username = username;
            changes.password = password;
            changes.authenticateJson = loginJson;
            changes.avatarTag = login.user.primaryImageTag;
            changes.isJellyfin = info.isJellyfin();
            changes.isActive = true;
            record = server->copyWith(changes);
            if (!login.user.primaryImageTag) {
                // copyWith keeps a field given as none; the new login has no picture.
                EmbyServer::Fields fields = record.fields();
                fields.avatarTag = std::nullopt;
                record = EmbyServer(fields);
            }
        } else {
            EmbyServer::Fields fields;
            fields.displayName = displayName;
            fields.serverName = info.serverName;
            fields.serverUrl = storedUrl;
            fields.username = username;
            fields.password = password;
            fields.authenticateJson = loginJson;
            fields.avatarTag = login.user.primaryImageTag;
            fields.isJellyfin = info.isJellyfin();
            const auto &servers = EmbyServerCubit::instance().state().servers;
            // A new server goes behind those already listed: with three servers it gets index 3. A
            // list that is not there yet counts as empty and gives 0.
            fields.orderIndex = servers ? servers->size() : 0;
            record = EmbyServer(fields);
        }
        auto saveRequest = Repository::saveServer(record);
        id = co_await std::move(saveRequest);
        auto reload = EmbyServerCubit::instance().getServerList();
        // Waiting for the reload before returning means that finished is emitted only after the
        // list has been refreshed.
        co_await std::move(reload);
    } catch (...) {
        ErrorExtension::toast(std::current_exception(), true);
        // The id is already set when the reload is the step that failed; clearing it prevents an
        // error toast together with finished.
        id.reset();
    }
    if (self)
        self->emitState(false);
    co_return id;
}

void ServerAddCubit::login(const QString &displayName, qint64 serverId, const QString &password, const QString &url,
                           const QString &username)
{
    std::optional<EmbyServer> server;
    // Zero counts as an id to edit; only negative values add a server. An id no longer in the list
    // ends the call instead of adding a new record.
    if (serverId >= 0) {
        server = embyServerByIdMaybe(serverId);
        if (!server)
            return;
    }
    const ObjectGuard self(this);
    auto task = loginServer(displayName, server, password, url, username);
    // The continuation can run after the dialog has gone, hence the guard. An empty id covers both
    // a failed login and one turned away because another was running.
    task.then([self](std::optional<qint64> id) {
        if (self && !self->isClosed() && id)
            emit self->finished(*id);
    });
}

QString ServerAddCubit::usernameError(const QString &username)
{
    return username.isEmpty() ? S::current().pleaseEnterUsername() : QString();
}
