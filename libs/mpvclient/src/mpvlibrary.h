#pragma once
// Finding and opening the libmpv shared library at run time (dlopen elsewhere, LoadLibrary on
// Windows): the one lookup of both programs. Qt-free: the stubs in mpvclientstubs.cpp call it on
// the first use of the client API, and `app` uses it to load libmpv ahead of the player.
//
// The files tried, in order: the path in the environment variable LIBMPV_LIBRARY_PATH when it is
// set (and nothing else then, so that a library named on purpose is never replaced by another),
// otherwise the platform's names: "libmpv.so.2", "libmpv.so.1", "libmpv.so" (Windows:
// "libmpv-2.dll", "mpv-2.dll", "mpv-1.dll"). The first that loads and carries the client API is
// the one.

#include <string>
#include <vector>

namespace mpvlibrary {

// The environment variable naming the library to load instead of the platform's names.
inline constexpr char kEnvironmentVariable[] = "LIBMPV_LIBRARY_PATH";

// The files to try for a value of LIBMPV_LIBRARY_PATH (null or empty: not set).
std::vector<std::string> candidates(const char *environmentPath);
// The same for the process's environment.
std::vector<std::string> candidates();

// Opens the first of `candidates` that loads and has the client API. Null when none does, with
// the reason of the last attempt in `error`; `openedFile` gets the candidate that was opened.
void *openFirst(const std::vector<std::string> &candidates, std::string *openedFile, std::string *error);

// Finds, without loading it, the file the system's loader would open for the first candidate that
// is a shared object of this machine carrying the client API. False when none is, with the reason
// of the last candidate in `error`. It reads only the files' headers and symbol tables: libmpv's
// load maps some two hundred libraries and holds the loader meanwhile; this is the check that can
// come before a window's first frame. A library found here may still fail to load (one of its own
// dependencies missing); one not found here does not load.
bool locate(const std::vector<std::string> &candidates, std::string *foundFile, std::string *error);

// The file the client calls open: the one given to `setFileName`; empty when none was given (the
// calls then open the first of `candidates()`).
std::string fileName();
// Names the file to open instead of the lookup (a path or a name for the system's loader), such
// as the one `app` has already loaded. Takes effect only before the first mpv_* call.
void setFileName(const char *fileName);

// Opens `fileName`; null when it cannot be loaded, with the loader's reason in `error` (a static
// text valid until the next call) when given.
void *open(const char *fileName, const char **error = nullptr);
// Lets go of a library opened by `open`.
void close(void *library);

// The address of `name` in an opened library, null when it has none.
void *symbol(void *library, const char *name);

}   // namespace mpvlibrary
