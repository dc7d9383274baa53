#pragma once

// The video playback library of the in-app player: libmpv, loaded at run time. The path in the
// environment variable LIBMPV_LIBRARY_PATH is used when set (and nothing else is tried then);
// otherwise the platform's usual names are tried in order and the first that loads is kept. The
// libmpv client calls of the program (libs/mpvclient) are then bound to the same file.
//
// Loading maps some two hundred shared libraries and holds the dynamic loader meanwhile: start-up
// begins it on a worker (`startLoading`) once the root screen's first frame is drawn, and its
// libmpv step takes the outcome from there.

#include <QCoro/QCoroTask>
#include <QStringList>

class QLibrary;

class VideoLibrary
{
public:
    // Loads libmpv once (on a background worker) and checks that it is one; throws an error with
    // the loader's message when no library can be loaded. Later calls return at once.
    static QCoro::Task<> ensureInitialized();
    // Starts the background load of `ensureInitialized` without waiting; does nothing when a load
    // has started or finished. `warmThreads` pool threads are started first (see the entry). May be
    // called from any thread; the library is handed to the application's thread.
    static void startLoading(int warmThreads = 0);

    static bool isLoaded();
    // The loaded library (kept for the whole run), or null.
    static QLibrary *library();
    // What `ensureInitialized` tries, in order, for the given LIBMPV_LIBRARY_PATH value.
    static QStringList candidates(const QString &environmentPath);

    // Loads from `candidates`; the error text of the last attempt when none works (tests).
    static QLibrary *load(const QStringList &candidates, QString *error);
};
