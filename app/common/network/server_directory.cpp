/*
 * Holds the one installed server directory and finds saved servers in it by id. Both look-ups ask
 * the directory for its list on each call and return a copy of the record, so a result kept by a
 * caller does not follow later reloads.
 */
#include "common/network/server_directory.h"

#include <string>

#include "s.h"

namespace {
std::string signInNeededText()
{
    // Without a current text holder the English sentence stands in, so the error can still be
    // built.
    const S *s = S::maybeCurrent();
    return (s ? s->serverSignInNeeded() : QStringLiteral("This server needs a new sign-in")).toStdString();
}
}   // namespace

SignInNeededError::SignInNeededError()
    : std::runtime_error(signInNeededText())
{
}

namespace {
std::shared_ptr<ServerDirectory> &installedDirectory()
{
    static std::shared_ptr<ServerDirectory> directory;
    return directory;
}

std::optional<EmbyServer> findById(const QList<EmbyServer> &servers, qint64 id)
{
    for (const EmbyServer &server : servers) {
        if (server.id() == id)
            return server;
    }
    return std::nullopt;
}
}   // namespace

ServerDirectory *ServerDirectory::current()
{
    // The pointer does not own the directory: it dangles once install() drops the last reference.
    return installedDirectory().get();
}

void ServerDirectory::install(std::shared_ptr<ServerDirectory> directory)
{
    installedDirectory() = std::move(directory);
}

EmbyServer ServerDirectory::serverById(qint64 id)
{
    const ServerDirectory *directory = current();
    if (!directory)
        throw ServerLookupError("No server list is installed");
    const std::optional<QList<EmbyServer>> servers = directory->servers();
    if (!servers)
        throw ServerLookupError("The server list is not loaded");
    if (std::optional<EmbyServer> server = findById(*servers, id))
        return *std::move(server);
    throw ServerLookupError("No saved server has the id " + std::to_string(id));
}

std::optional<EmbyServer> ServerDirectory::serverByIdMaybe(std::optional<qint64> id)
{
    const ServerDirectory *directory = current();
    // Checked first, as `*id` is read below.
    if (!id || !directory)
        return std::nullopt;
    const std::optional<QList<EmbyServer>> servers = directory->servers();
    return servers ? findById(*servers, *id) : std::nullopt;
}
