#include "common/global/video_library.h"

#include "common/global/stack_trace.h"
#include "common/global/startup.h"
#include "mpvlibrary.h"

#include <QCoro/QCoroFuture>
#include <QCoreApplication>
#include <QFile>
#include <QLibrary>
#include <QMutex>
#include <QThread>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent>

#include <memory>
#include <optional>

namespace {
QLibrary *g_library = nullptr;
}

QStringList VideoLibrary::candidates(const QString &environmentPath)
{
    if (!environmentPath.isEmpty())
        return {environmentPath};
#ifdef _WIN32
    return {QStringLiteral("libmpv-2.dll"), QStringLiteral("mpv-2.dll"), QStringLiteral("mpv-1.dll")};
#else
    return {QStringLiteral("libmpv.so.2"), QStringLiteral("libmpv.so.1"), QStringLiteral("libmpv.so")};
#endif
}

QLibrary *VideoLibrary::load(const QStringList &candidates, QString *error)
{
    for (const QString &name : candidates) {
        auto *library = new QLibrary(name);
        // A library whose code the player may still run must never be unloaded. Its symbols are
        // looked up in its own dependencies first (it needs none of the program's): each of the
        // some 45,000 relocations of its two hundred libraries would otherwise search every
        // library of the program before them, which made the load about a tenth slower.
        library->setLoadHints(QLibrary::PreventUnloadHint | QLibrary::DeepBindHint);
        if (!library->load()) {
            *error = library->errorString();
            delete library;
            continue;
        }
        // Any shared object loads; only one with the client API is libmpv.
        if (!library->resolve("mpv_client_api_version") || !library->resolve("mpv_create")) {
            *error = QStringLiteral("%1 is not a libmpv library (mpv_client_api_version is missing)").arg(name);
            delete library;
            continue;
        }
        return library;
    }
    if (error->isEmpty())
        *error = QStringLiteral("No libmpv library to load");
    return nullptr;
}

namespace {

struct Outcome
{
    QLibrary *library = nullptr;
    QString error;
};

// The load under way or finished and not yet taken, if any. Start-up may start the load from
// the window's render thread: the mutex guards it and the taken library's pointer.
std::optional<QFuture<Outcome>> g_loading;
QMutex g_mutex;

} // namespace

void VideoLibrary::startLoading(int warmThreads)
{
    QMutexLocker lock(&g_mutex);
    if (g_library || g_loading)
        return;
    // Each warming task holds its thread until all have started, so that each gets a thread of
    // its own; they end at once afterwards and the threads wait, idle, for the steps' work.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int count = qMin(warmThreads, pool->maxThreadCount() - pool->activeThreadCount());
    if (count > 0) {
        auto gate = std::make_shared<QSemaphore>();
        for (int i = 0; i < count; ++i)
            pool->start([gate] { gate->acquire(); });
        gate->release(count);
    }
    const QStringList names = candidates(qEnvironmentVariable("LIBMPV_LIBRARY_PATH"));
    QThread *mainThread = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : QThread::currentThread();
    g_loading = QtConcurrent::run([names, mainThread] {
        Outcome o;
        qCDebug(lcStartup, "libmpv load begins");
        o.library = load(names, &o.error);
        qCDebug(lcStartup, "libmpv load ends");
        // Made on a worker, used and kept on the UI thread.
        if (o.library)
            o.library->moveToThread(mainThread);
        return o;
    });
}

QCoro::Task<> VideoLibrary::ensureInitialized()
{
    if (g_library)
        co_return;
    startLoading();
    // The future is a named local: g++ 12 destroys lambda captures twice when the lambda is a
    // temporary inside a co_await expression.
    QFuture<Outcome> loading = [] {
        QMutexLocker lock(&g_mutex);
        return *g_loading;
    }();
    const Outcome outcome = co_await loading;
    QMutexLocker lock(&g_mutex);
    if (g_library) { // taken meanwhile by another caller waiting for the same load
        if (outcome.library != g_library)
            delete outcome.library;
        co_return;
    }
    g_loading.reset(); // a failed load is tried again by the next call
    if (!outcome.library)
        throw TracedError(QStringLiteral("Failed to load libmpv: %1").arg(outcome.error));
    g_library = outcome.library;
    // The client calls open the file that was found, not the platform's default name.
    mpvlibrary::setFileName(QFile::encodeName(g_library->fileName()).constData());
}

bool VideoLibrary::isLoaded() { return g_library != nullptr; }

QLibrary *VideoLibrary::library() { return g_library; }
