/*
 * Looks up a system function by name at run time and calls it if found, so a missing library or
 * function leaves the process setting as it was.
 */
#ifdef _WIN32

#include "shell_win.h"

#include <windows.h>

namespace zelvo_win {

void setAppUserModelId(const wchar_t *id)
{
    HMODULE shell = LoadLibraryW(L"shell32.dll");
    if (!shell)
        return;
    using SetId = HRESULT(WINAPI *)(PCWSTR);
    auto set = reinterpret_cast<SetId>(reinterpret_cast<void *>(GetProcAddress(shell, "SetCurrentProcessExplicitAppUserModelID")));
    if (set)
        (void)set(id);
    // Gives back the reference taken by LoadLibraryW; `set` must not be called after this.
    FreeLibrary(shell);
}

void setDefaultErrorMode()
{
    HMODULE kernel = LoadLibraryW(L"kernel32.dll");
    if (!kernel)
        return;
    using SetMode = UINT(WINAPI *)(UINT);
    auto set = reinterpret_cast<SetMode>(reinterpret_cast<void *>(GetProcAddress(kernel, "SetErrorMode")));
    if (set)
        set(0);
    FreeLibrary(kernel);
}

}   // namespace zelvo_win

#endif   // _WIN32
