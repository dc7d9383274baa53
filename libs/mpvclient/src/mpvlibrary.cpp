#ifndef _WIN32
#include "mpvlibrary.h"

#include <dlfcn.h>

namespace mpvlibrary {

const char *defaultFileName() { return "libmpv.so.2"; }

void *open(const char *fileName, const char **error)
{
    // Local binding: libmpv's symbols must not take the place of the stubs of the same names.
    void *library = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!library && error)
        *error = dlerror();
    return library;
}

void *symbol(void *library, const char *name) { return library ? dlsym(library, name) : nullptr; }

} // namespace mpvlibrary
#endif
