#include "common/trakt/trakt_login.h"

namespace {
std::shared_ptr<TraktLogin> &installed()
{
    static std::shared_ptr<TraktLogin> login;
    return login;
}
} // namespace

std::shared_ptr<TraktLogin> TraktLogin::current()
{
    return installed();
}

void TraktLogin::install(std::shared_ptr<TraktLogin> login)
{
    installed() = std::move(login);
}
