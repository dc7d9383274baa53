#pragma once
// What the Trakt request step needs of the signed-in account, without asking the login holder
// above it: the login to authorise with, where a renewed token goes, and what happens when Trakt
// refuses the authorisation at a renewal. The login holder installs itself when it is made.

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "models/remote/trakt.h"

class TraktLogin
{
public:
    virtual ~TraktLogin() = default;

    // The stored login; none when logged out.
    virtual std::optional<TraktConfig> config() const = 0;
    // Stores a login whose token was renewed.
    virtual QCoro::Task<> storeRenewed(TraktConfig config) = 0;
    // Trakt refused the authorisation at a renewal: log out and tell the user.
    virtual QCoro::Task<> authorisationRefused() = 0;

    // The installed login; none before one was installed.
    static std::shared_ptr<TraktLogin> current();
    static void install(std::shared_ptr<TraktLogin> login);
};
