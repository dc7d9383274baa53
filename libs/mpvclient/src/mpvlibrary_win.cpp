#ifdef _WIN32
#include "mpvlibrary.h"

#include <windows.h>

#include <cstdio>

namespace mpvlibrary {

const char *defaultFileName() { return "libmpv-2.dll"; }

void *open(const char *fileName, const char **error)
{
    HMODULE library = LoadLibraryA(fileName);
    if (!library && error) {
        static char text[64];
        std::snprintf(text, sizeof text, "LoadLibrary failed, error %lu", GetLastError());
        *error = text;
    }
    return reinterpret_cast<void *>(library);
}

void *symbol(void *library, const char *name)
{
    if (!library)
        return nullptr;
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

} // namespace mpvlibrary
#endif
