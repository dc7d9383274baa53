#pragma once
// Opening the libmpv shared library at run time (dlopen elsewhere, LoadLibrary on Windows).
// Qt-free: the stubs in mpvclientstubs.cpp call it on the first use of the client API.

namespace mpvlibrary {

// The file the system's loader is asked for: "libmpv.so.2", or "libmpv-2.dll" on Windows.
const char *defaultFileName();

// The file the client calls open: the one given to `setFileName`, else `defaultFileName()`.
const char *fileName();
// Names the file to open instead of the default (a path or a name for the system's loader). Takes
// effect only before the first mpv_* call of the process.
void setFileName(const char *fileName);

// Opens `fileName`; null when it cannot be loaded, with the loader's reason in `error` (a static
// text valid until the next call) when given.
void *open(const char *fileName, const char **error = nullptr);

// The address of `name` in an opened library, null when it has none.
void *symbol(void *library, const char *name);

} // namespace mpvlibrary
