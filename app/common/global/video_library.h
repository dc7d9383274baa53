#pragma once

// The video playback library of the in-app player: libmpv, loaded at run time by the lookup of
// libs/mpvclient (mpvlibrary.h: the path in LIBMPV_LIBRARY_PATH when set, else the platform's
// usual names, the first that is libmpv). The libmpv client calls of the program are then bound to
// the same file.
//
// Loading maps some two hundred shared libraries and holds the dynamic loader meanwhile: start-up
// first finds and checks the file (`locate`, which loads nothing), and begins the load itself on a
// worker (`startLoading`) once the root screen's first frame is drawn and the pictures it first
// asked for have come; its libmpv step takes the outcome from there.

#include <QCoro/QCoroTask>
#include <QString>

class VideoLibrary
{
public:
    // Finds the file the load will open, without loading it, and checks that it is libmpv; later
    // loads open that file. False when the check finds none, with the reason in `error`: only a
    // load can then tell for sure (the check does not know every way the system's loader finds a
    // file), so the caller loads at once.
    static bool locate(QString *error = nullptr);
    // Loads libmpv once (on a background worker) and checks that it is one; throws an error with
    // the loader's message when no library can be loaded. Later calls return at once.
    static QCoro::Task<> ensureInitialized();
    // Starts the background load of `ensureInitialized` without waiting; does nothing when a load
    // has started or finished. `warmThreads` pool threads are started first (see the entry). May be
    // called from any thread.
    static void startLoading(int warmThreads = 0);

    static bool isLoaded();
    // The file loaded (kept for the whole run), or empty.
    static QString fileName();
};
