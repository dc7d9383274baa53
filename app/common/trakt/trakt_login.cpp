/*
 * Keeps one login for the whole process in a function-local static; installing another replaces it
 * for later callers.
 */
#include "common/trakt/trakt_login.h"

namespace {
std::shared_ptr<TraktLogin> &installedLogin()
{
    static std::shared_ptr<TraktLogin> login;
    return login;
}
}   // namespace

std::shared_ptr<TraktLogin> TraktLogin::current()
{
    return installedLogin();
}

void TraktLogin::install(std::shared_ptr<TraktLogin> login)
{
    installedLogin() = std::move(login);
}
