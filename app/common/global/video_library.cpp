#include "common/global/video_library.h"

#include "common/global/stack_trace.h"
#include "common/global/startup.h"
#include "mpvlibrary.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QMutex>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Outcome
{
    bool loaded = false;
    std::string file;
    std::string error;
};

// Start-up may start the load from the window's render thread: the mutex guards everything here.
QMutex g_mutex;
// The file `locate` found, which the load opens; empty: the lookup's candidates.
std::string g_located;
// The load under way or finished and not yet taken, if any.
std::optional<QFuture<Outcome>> g_loading;
// The file loaded, once a load has been taken; empty before.
std::string g_loaded;

}   // namespace

bool VideoLibrary::locate(QString *error)
{
    std::string found, why;
    const bool ok = mpvlibrary::locate(mpvlibrary::candidates(), &found, &why);
    QMutexLocker lock(&g_mutex);
    g_located = ok ? found : std::string();
    if (!ok && error)
        *error = QString::fromStdString(why);
    qCDebug(lcStartup, "libmpv %s: %s", ok ? "found" : "not found", ok ? found.c_str() : why.c_str());
    return ok;
}

void VideoLibrary::startLoading(int warmThreads)
{
    QMutexLocker lock(&g_mutex);
    if (!g_loaded.empty() || g_loading)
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
    const std::vector<std::string> files =
        g_located.empty() ? mpvlibrary::candidates() : std::vector<std::string>{g_located};
    g_loading = QtConcurrent::run([files] {
        Outcome o;
        qCDebug(lcStartup, "libmpv load begins");
        // Never closed: the player may run its code until the very end.
        o.loaded = mpvlibrary::openFirst(files, &o.file, &o.error) != nullptr;
        qCDebug(lcStartup, "libmpv load ends");
        return o;
    });
}

QCoro::Task<> VideoLibrary::ensureInitialized()
{
    if (isLoaded())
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
    if (!g_loaded.empty())   // taken meanwhile by another caller waiting for the same load
        co_return;
    g_loading.reset();   // a failed load is tried again by the next call
    if (!outcome.loaded)
        throw TracedError(QStringLiteral("Failed to load libmpv: %1").arg(QString::fromStdString(outcome.error)));
    g_loaded = outcome.file;
    // The client calls open the file that was loaded, not the lookup's first candidate.
    mpvlibrary::setFileName(g_loaded.c_str());
}

bool VideoLibrary::isLoaded()
{
    QMutexLocker lock(&g_mutex);
    return !g_loaded.empty();
}

QString VideoLibrary::fileName()
{
    QMutexLocker lock(&g_mutex);
    return QFile::decodeName(QByteArray::fromStdString(g_loaded));
}
