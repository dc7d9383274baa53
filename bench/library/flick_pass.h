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

#include <sys/resource.h>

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

struct Pass
{
    double seconds = 0;
    int frames = 0;
    double p50 = 0;
    double p95 = 0;
    double longest = 0;
    double cores = 0;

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
        bool on = false;
    };
    auto frames = std::make_shared<Frames>();
    frames->clock.start();
    const QMetaObject::Connection swapped = QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [frames] {
            QMutexLocker locker(&frames->lock);
            if (frames->on)
                frames->times << frames->clock.nsecsElapsed();
        },
        Qt::DirectConnection);

    // Before each frame the view is put where the steady scroll is by the clock, so a slow frame
    // makes the next one jump further, as a user's fling does.
    const double cpuStart = processorMs();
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
    QList<qint64> times;
    {
        QMutexLocker locker(&frames->lock);
        frames->on = false;
        times = frames->times;
    }
    QObject::disconnect(swapped);
    QList<double> intervals;
    for (qsizetype i = 1; i < times.size(); ++i)
        intervals << double(times.at(i) - times.at(i - 1)) / 1e6;
    std::sort(intervals.begin(), intervals.end());
    pass.frames = int(times.size());
    pass.p50 = percentile(intervals, 0.5);
    pass.p95 = percentile(intervals, 0.95);
    pass.longest = intervals.isEmpty() ? 0 : intervals.last();
    return pass;
}

inline void print(const char *name, const Pass &pass)
{
    std::printf("  %-6s %5.1f fps, frame p50 %6.1f ms, p95 %6.1f ms, longest %6.1f ms, %.2f cores (%d frames in %.1f s)\n",
                name, pass.fps(), pass.p50, pass.p95, pass.longest, pass.cores, pass.frames, pass.seconds);
}


}   // namespace flick_pass
