// The lookup of mpvlibrary.h that both platforms share: which files, in which order, and opening
// the first that is libmpv.
#include "mpvlibrary.h"

#include <cstdlib>

namespace mpvlibrary {

std::vector<std::string> candidates(const char *environmentPath)
{
    if (environmentPath && *environmentPath)
        return {environmentPath};
#ifdef _WIN32
    return {"libmpv-2.dll", "mpv-2.dll", "mpv-1.dll"};
#else
    return {"libmpv.so.2", "libmpv.so.1", "libmpv.so"};
#endif
}

std::vector<std::string> candidates()
{
    return candidates(std::getenv(kEnvironmentVariable));
}

void *openFirst(const std::vector<std::string> &candidates, std::string *openedFile, std::string *error)
{
    for (const std::string &name : candidates) {
        const char *reason = nullptr;
        void *library = open(name.c_str(), &reason);
        if (!library) {
            *error = reason ? reason : name + ": cannot be loaded";
            continue;
        }
        // Any shared object loads; only one with the client API is libmpv.
        if (!symbol(library, "mpv_client_api_version") || !symbol(library, "mpv_create")) {
            *error = name + " is not a libmpv library (mpv_client_api_version is missing)";
            close(library);
            continue;
        }
        *openedFile = name;
        return library;
    }
    if (error->empty())
        *error = "No libmpv library to load";
    return nullptr;
}

}   // namespace mpvlibrary
