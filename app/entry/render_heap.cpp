#include "entry/render_heap.h"

#include "common/global/startup.h"

#include <QQuickWindow>

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace render_heap {

namespace {

// Asks for huge pages over the next `bytes` this thread's heap will hand out; true if the system
// took the advice.
bool adviseThisThreadsHeap(unsigned long bytes)
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    // A block below the arena limit comes from the top of this thread's heap, untouched. The advice
    // stays on the heap's range after the block is freed: the heap keeps the range mapped (it only
    // drops its pages), and what it hands out there next faults in 2 MiB at a time.
    void *block = std::malloc(bytes);
    if (!block)
        return false;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t begin = (address + page - 1) & ~(page - 1);
    const std::uintptr_t end = (address + bytes) & ~(page - 1);
    const bool advised = end > begin && madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE) == 0;
    std::free(block);
    return advised;
#else
    Q_UNUSED(bytes);
    return false;
#endif
}

}   // namespace

void prepare(QQuickWindow *window)
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    if (!window)
        return;
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(arenaBlockLimit));
    QObject::connect(
        window, &QQuickWindow::sceneGraphInitialized, window,
        [] {
            const bool advised = adviseThisThreadsHeap(hugeBytes);
            qCDebug(lcStartup, "render thread's heap %s", advised ? "in huge pages" : "in small pages");
        },
        Qt::DirectConnection);
#else
    Q_UNUSED(window);
#endif
}

}   // namespace render_heap
