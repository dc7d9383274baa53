/*
 * Asks Windows for the language list in two calls, first for the buffer length and then for the
 * names.
 */
#ifdef _WIN32

#include "system_locale_win.h"

#include <windows.h>

std::vector<std::wstring> preferredUiLanguagesWin()
{
    std::vector<std::wstring> out;
    ULONG count = 0;
    ULONG size = 0;
    // With a null buffer the call only reports the needed length, in characters, through size.
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0)
        return out;
    std::wstring buffer(size, L'\0');
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, buffer.data(), &size))
        return out;
    // A list of NUL-terminated names, ended by an empty one.
    for (const wchar_t *name = buffer.c_str(); *name; name += wcslen(name) + 1)
        out.emplace_back(name);
    return out;
}

#endif
