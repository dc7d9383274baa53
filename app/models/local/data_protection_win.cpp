/*
 * Passes bytes through DPAPI in either direction; protect and unprotect differ only in the flag
 * they give to run.
 */
#ifdef _WIN32

#include "data_protection_win.h"

#include <windows.h>
#include <dpapi.h>

namespace DataProtectionWin {

namespace {

bool run(bool encrypt, const std::string &in, std::string &out)
{
    DATA_BLOB input;
    input.pbData = reinterpret_cast<BYTE *>(const_cast<char *>(in.data()));
    input.cbData = static_cast<DWORD>(in.size());
    DATA_BLOB output{0, nullptr};
    // With UI forbidden, a call that would need a prompt fails instead of waiting for the user.
    const BOOL ok = encrypt
        ? CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)
        : CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output);
    // On failure `out` keeps its former content.
    if (!ok)
        return false;
    out.assign(reinterpret_cast<const char *>(output.pbData), output.cbData);
    // After decryption this buffer holds the secret, so it is wiped before it is freed.
    SecureZeroMemory(output.pbData, output.cbData);
    LocalFree(output.pbData);
    return true;
}

}   // namespace

bool protect(const std::string &plain, std::string &blob)
{
    return run(true, plain, blob);
}

bool unprotect(const std::string &blob, std::string &plain)
{
    return run(false, blob, plain);
}

}   // namespace DataProtectionWin

#endif
