#pragma once
// The flick of the library benches, shared by the program's grid and its floor (a plain grid in a
// process of its own): the view moved from its top to its end at a steady speed, placed by the wall
// clock before each frame, and the frames shown meanwhile timed on the render thread.
#include <QElapsedTimer>
#include <QMutex>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>

#include <sys/resource.h>
#include <time.h>

namespace flick_pass {

// Runs the event loop until `done` or `ms` have passed; false on the time-out.
template <class F>
bool waitUntil(F done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QTest::qWait(5);
    }
    return true;
}

inline double processorMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// Processor time of the calling thread alone.
inline double threadProcessorMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

struct Pass
{
    double seconds = 0;
    int frames = 0;
    double p50 = 0;
    double p95 = 0;
    double longest = 0;
    double cores = 0;
    // The render thread's own time per frame, from the start of its sync to the end of the buffer
    // swap (where llvmpipe rasterises): the share of a frame the window's drawing costs.
    double renderMean = 0;
    double renderP95 = 0;
    // Its means apart: the sync (the GUI thread blocked), the drawing's recording and the swap.
    double syncMean = 0;
    double drawMean = 0;
    double swapMean = 0;
    // The GUI thread's processor time per frame (the pass runs on it): bindings, the view's
    // layout, events; what it takes on a small machine is taken from llvmpipe's rasterisers.
    double guiMs = 0;

    double fps() const { return frames / seconds; }
};

inline double percentile(QList<double> sorted, double share)
{
    if (sorted.isEmpty())
        return 0;
    return sorted.at(std::min<qsizetype>(sorted.size() - 1, qsizetype(share * sorted.size())));
}

// Moves `view` from its top to its end at `speed` px/s and times the frames of `window` meanwhile.
inline Pass flick(QQuickWindow *window, QQuickItem *view, double speed)
{
    QMetaObject::invokeMethod(view, "positionViewAtBeginning");
    QTest::qWait(300);
    const double top = view->property("contentY").toDouble();
    QMetaObject::invokeMethod(view, "positionViewAtEnd");
    const double end = view->property("contentY").toDouble();
    view->setProperty("contentY", top);
    // Settled at the top: pictures in view loaded, nothing moving.
    QTest::qWait(1500);

    struct Frames
    {
        QMutex lock;
        QElapsedTimer clock;
        QList<qint64> times;
        QList<double> render;
        qint64 syncStart = -1;
        qint64 synced = -1;
        qint64 drawn = -1;
        double sync = 0, draw = 0, swap = 0;
        int split = 0;
        bool on = false;
    };
    auto frames = std::make_shared<Frames>();
    frames->clock.start();
    const QMetaObject::Connection syncing = QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window, [frames] {
            QMutexLocker locker(&frames->lock);
            frames->syncStart = frames->clock.nsecsElapsed();
        },
        Qt::DirectConnection);
    const QMetaObject::Connection syncEnd = QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window, [frames] {
            QMutexLocker locker(&frames->lock);
            frames->synced = frames->clock.nsecsElapsed();
        },
        Qt::DirectConnection);
    const QMetaObject::Connection drawEnd = QObject::connect(
        window, &QQuickWindow::afterRendering, window, [frames] {
            QMutexLocker locker(&frames->lock);
            frames->drawn = frames->clock.nsecsElapsed();
        },
        Qt::DirectConnection);
    const QMetaObject::Connection swapped = QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [frames] {
            QMutexLocker locker(&frames->lock);
            const qint64 now = frames->clock.nsecsElapsed();
            if (frames->on) {
                frames->times << now;
                if (frames->syncStart >= 0)
                    frames->render << double(now - frames->syncStart) / 1e6;
                if (frames->syncStart >= 0 && frames->synced >= frames->syncStart && frames->drawn >= frames->synced) {
                    frames->sync += double(frames->synced - frames->syncStart) / 1e6;
                    frames->draw += double(frames->drawn - frames->synced) / 1e6;
                    frames->swap += double(now - frames->drawn) / 1e6;
                    ++frames->split;
                }
            }
            frames->syncStart = frames->synced = frames->drawn = -1;
        },
        Qt::DirectConnection);

    // Before each frame the view is put where the steady scroll is by the clock, so a slow frame
    // makes the next one jump further, as a user's fling does.
    const double cpuStart = processorMs();
    const double guiStart = threadProcessorMs();
    QElapsedTimer wall;
    {
        QMutexLocker locker(&frames->lock);
        frames->on = true;
    }
    bool arrived = false;
    const QMetaObject::Connection animating = QObject::connect(window, &QQuickWindow::afterAnimating, view, [&] {
        const double y = std::min(end, top + speed * double(wall.nsecsElapsed()) / 1e9);
        view->setProperty("contentY", y);
        arrived = y >= end;
        if (!arrived)
            window->update();
    });
    wall.start();
    window->update();
    waitUntil([&] { return arrived; }, int((end - top) / speed * 1000) + 60000);
    QObject::disconnect(animating);
    Pass pass;
    pass.seconds = double(wall.nsecsElapsed()) / 1e9;
    pass.cores = (processorMs() - cpuStart) / (pass.seconds * 1000);
    const double guiSpent = threadProcessorMs() - guiStart;
    QList<qint64> times;
    QList<double> render;
    {
        QMutexLocker locker(&frames->lock);
        frames->on = false;
        times = frames->times;
        render = frames->render;
        if (frames->split > 0) {
            pass.syncMean = frames->sync / frames->split;
            pass.drawMean = frames->draw / frames->split;
            pass.swapMean = frames->swap / frames->split;
        }
    }
    QObject::disconnect(syncEnd);
    QObject::disconnect(drawEnd);
    QObject::disconnect(swapped);
    QObject::disconnect(syncing);
    std::sort(render.begin(), render.end());
    pass.renderMean = render.isEmpty() ? 0 : std::accumulate(render.cbegin(), render.cend(), 0.0) / render.size();
    pass.renderP95 = percentile(render, 0.95);
    QList<double> intervals;
    for (qsizetype i = 1; i < times.size(); ++i)
        intervals << double(times.at(i) - times.at(i - 1)) / 1e6;
    std::sort(intervals.begin(), intervals.end());
    pass.frames = int(times.size());
    pass.guiMs = pass.frames > 0 ? guiSpent / pass.frames : 0;
    pass.p50 = percentile(intervals, 0.5);
    pass.p95 = percentile(intervals, 0.95);
    pass.longest = intervals.isEmpty() ? 0 : intervals.last();
    return pass;
}

inline void print(const char *name, const Pass &pass)
{
    std::printf("  %-6s %5.1f fps, frame p50 %6.1f ms, p95 %6.1f ms, longest %6.1f ms, %.2f cores (%d frames in %.1f s); "
                "render thread per frame %.1f ms (sync %.1f, drawing %.1f, swap %.1f), p95 %.1f ms; "
                "GUI thread %.2f ms a frame\n",
                name, pass.fps(), pass.p50, pass.p95, pass.longest, pass.cores, pass.frames, pass.seconds, pass.renderMean,
                pass.syncMean, pass.drawMean, pass.swapMean, pass.renderP95, pass.guiMs);
}


}   // namespace flick_pass
