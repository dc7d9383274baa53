/*
 * Asks Windows for the package family name of the running process through a function found at run
 * time, giving none with an error text when the lookup or the final call fails, and none without a
 * text when there is no package.
 */
#ifdef _WIN32

#include "utils/msix_util_win.h"

#include <windows.h>

#include <vector>

namespace msix_win {

namespace {
using GetFamilyNameFn = LONG(WINAPI *)(UINT32 *length, PWSTR name);
constexpr LONG kAppModelErrorNoPackage = 15700L;   // APPMODEL_ERROR_NO_PACKAGE
}   // namespace

std::optional<std::wstring> currentPackageFamilyName(std::wstring *error)
{
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    if (!kernel)
        kernel = ::LoadLibraryW(L"kernel32.dll");
    if (!kernel) {
        if (error)
            *error = L"kernel32.dll could not be loaded";
        return std::nullopt;
    }
    // Going through void * avoids compiler warnings about casting between unlike function pointer
    // types.
    const auto fn = reinterpret_cast<GetFamilyNameFn>(
        reinterpret_cast<void *>(::GetProcAddress(kernel, "GetCurrentPackageFamilyName")));
    if (!fn) {
        if (error)
            *error = L"GetCurrentPackageFamilyName is not available";
        return std::nullopt;
    }
    // The first call passes no buffer and only learns the length; the second fills a buffer of
    // that size.
    UINT32 length = 0;
    const LONG first = fn(&length, nullptr);
    if (first == kAppModelErrorNoPackage || length == 0)
        return std::nullopt;
    std::vector<wchar_t> buffer(length, L'\0');
    const LONG rc = fn(&length, buffer.data());
    if (rc != ERROR_SUCCESS) {
        if (error)
            *error = L"GetCurrentPackageFamilyName failed with code " + std::to_wstring(rc);
        return std::nullopt;
    }
    // `length` counts the terminating NUL.
    std::wstring name(buffer.data());
    return name;
}

}   // namespace msix_win

#endif   // _WIN32
