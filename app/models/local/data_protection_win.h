#pragma once
#ifdef _WIN32

// DPAPI in the current user's scope, without Qt: bytes in, bytes out.

#include <string>

namespace DataProtectionWin {

bool protect(const std::string &plain, std::string &blob);
bool unprotect(const std::string &blob, std::string &plain);

}   // namespace DataProtectionWin

#endif
