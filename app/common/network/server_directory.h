#pragma once
// What the network layer needs to know of the saved servers and of the settings, without asking the
// state holders above it: the server list as it is now (requests are built from the stored record,
// never from a caller's stale copy), how to reload that list after a new login was stored, and the
// two settings the addresses depend on.
//
// Start-up installs the application's directory (the server list holder and the settings holder
// behind it); tests install a small fake of their own, so that the server API can be exercised
// without starting the holders in start-up order.

#include <QList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>

#include "models/local/cover_quality.h"
#include "models/local/emby_server.h"

// A look-up that found no server (no list yet, no current holder, an unknown id).
class ServerLookupError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A request for a saved server whose stored login cannot be read here (the key that protects it is
// lost or damaged): it is not sent, as it would carry an empty user id and no token. The text says
// that the server needs a new sign-in, in the loaded language.
class SignInNeededError : public std::runtime_error
{
public:
    SignInNeededError();
};

class ServerDirectory
{
public:
    virtual ~ServerDirectory() = default;

    // Every saved server as the list holds it now; none until the list was first loaded.
    virtual std::optional<QList<EmbyServer>> servers() const = 0;
    // Reloads the stored list (after a new login was stored), so every page sees the new token.
    virtual QCoro::Task<void> reloadServers() = 0;
    // Setting `coverQuality`: the factor of the image sizes asked of a server.
    virtual CoverQuality coverQuality() const = 0;
    // Setting `tvChannelDirectLinkPlay`: a channel's own http(s) path is played as it is.
    virtual bool tvChannelDirectLinkPlay() const = 0;

    // The installed directory; none before start-up (or a test) installed one.
    static ServerDirectory *current();
    // Installs `directory` for the whole run, replacing any earlier one (none: uninstalls).
    static void install(std::shared_ptr<ServerDirectory> directory);

    // The saved server with this id as the installed directory holds it now. Throws
    // ServerLookupError without a directory, before the list is loaded, or for an unknown id.
    static EmbyServer serverById(qint64 id);
    // The same, none where serverById throws.
    static std::optional<EmbyServer> serverByIdMaybe(std::optional<qint64> id);
};
