/*
 * Wraps the Windows loader for the shared lookup: open, symbol and close pass its module handle
 * around as a plain pointer, while locate probes candidates in order and releases each module
 * before it answers.
 */
#ifdef _WIN32
#include "mpvlibrary.h"

#include <windows.h>

#include <cstdio>

namespace mpvlibrary {

void *open(const char *fileName, const char **error)
{
    HMODULE library = LoadLibraryA(fileName);
    if (!library && error) {
        // Static so that the text outlives the call; the next failure reported through `error`
        // overwrites it, and a message over 299 characters is cut.
        static char text[300];
        std::snprintf(text, sizeof text, "%s: LoadLibrary failed, error %lu", fileName, GetLastError());
        *error = text;
    }
    return reinterpret_cast<void *>(library);
}

void close(void *library)
{
    if (library)
        FreeLibrary(static_cast<HMODULE>(library));
}

void *symbol(void *library, const char *name)
{
    if (!library)
        return nullptr;
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

bool locate(const std::vector<std::string> &candidates, std::string *foundFile, std::string *error)
{
    for (const std::string &name : candidates) {
        // Mapped with its export table but without loading what it imports: the system's search
        // finds the file, and its exports tell whether it is libmpv.
        HMODULE library = LoadLibraryExA(name.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
        if (!library) {
            *error = name + ": not found (error " + std::to_string(GetLastError()) + ")";
            continue;
        }
        // Path and export are read before FreeLibrary, which may unmap the module and end the
        // handle's use.
        char path[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameA(library, path, MAX_PATH);
        const bool isLibmpv = GetProcAddress(library, "mpv_client_api_version") != nullptr;
        FreeLibrary(library);
        if (isLibmpv) {
            *foundFile = length > 0 ? std::string(path, length) : name;
            return true;
        }
        *error = name + " is not a libmpv library (mpv_client_api_version is missing)";
    }
    // Each failed candidate leaves a reason, so this text serves an empty list.
    if (error->empty())
        *error = "No libmpv library to load";
    return false;
}

}   // namespace mpvlibrary
#endif
