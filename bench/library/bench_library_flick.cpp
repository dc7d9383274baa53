// The library grid scrolled end to end fast: the library screen's grid of 10,000 films (its tiles,
// clipped as a vertical grid is) against a bare grid of the same items in the same place (a picture
// through the same image cache and two texts per cell, BareGrid.qml), in one window, one process,
// taken in turn. Each pass moves the grid from its top to its end at a steady speed
// (`ZELVO_BENCH_SPEED` pixels per second, default 23,000, the view placed by the clock before each
// frame) and records the time between the frames shown meanwhile (on the render thread) and the
// processor time of the process. One warm-up pass of
// each (the pictures reach the disk cache), then `ZELVO_BENCH_ROUNDS` rounds (default 3): per pass
// frames per second, the median, 95th percentile and longest frame time, and processor cores used;
// per round the ratio of the tiles' 95th percentile to the bare grid's. Medians and the range of the
// rounds. Run under xvfb-run; pin with taskset for steadier figures.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "film_library.h"
#include "page_harness.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <sys/resource.h>

namespace {

constexpr int totalItems = 10000;

double processorMs()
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

double percentile(QList<double> sorted, double share)
{
    if (sorted.isEmpty())
        return 0;
    return sorted.at(std::min<qsizetype>(sorted.size() - 1, qsizetype(share * sorted.size())));
}

// Moves `view` from its top to its end at `speed` px/s and times the frames of `window` meanwhile.
Pass flick(QQuickWindow *window, QQuickItem *view, double speed)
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
    film_library::waitUntil([&] { return arrived; }, int((end - top) / speed * 1000) + 60000);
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

void print(const char *name, const Pass &pass)
{
    std::printf("  %-6s %5.1f fps, frame p50 %6.1f ms, p95 %6.1f ms, longest %6.1f ms, %.2f cores (%d frames in %.1f s)\n",
                name, pass.fps(), pass.p50, pass.p95, pass.longest, pass.cores, pass.frames, pass.seconds);
}

QByteArray spread(QList<double> values, const char *format)
{
    std::sort(values.begin(), values.end());
    const auto text = [format](double v) { return QString::asprintf(format, v).toUtf8(); };
    return text(values.at(values.size() / 2)) + " (" + text(values.first()) + " to " + text(values.last()) + ")";
}

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').mid(0, 3).join(' ') : QByteArray();
}

}   // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    PageHarness h;
    if (!h.setUp(QSize(1280, 800)))
        return 1;
    film_library::serve(h.server(), totalItems);
    const qint64 id = h.addServer(QStringLiteral("Living room"));
    h.setShellServer(id);
    QQuickItem *screen = h.showRoute(QStringLiteral("/view"), QVariantList{id, film_library::library()});
    QQuickItem *grid = nullptr;
    if (!screen || !film_library::waitUntil([&] { return (grid = PageHarness::findIn(screen, QStringLiteral("itemCoverGrid")))
                                                      && grid->property("count").toInt() > 0; }, 30000)) {
        std::fprintf(stderr, "the library screen showed no grid\n");
        return 1;
    }
    // Vertical grids clip their tiles.
    grid->setProperty("clip", true);
    // Every page loaded first, so that no page's arrival lands in a pass.
    while (grid->property("count").toInt() < totalItems) {
        const int before = grid->property("count").toInt();
        QMetaObject::invokeMethod(grid, "positionViewAtEnd");
        if (!film_library::waitUntil([&] { return grid->property("count").toInt() > before; }, 30000)) {
            std::fprintf(stderr, "no page after %d items\n", before);
            return 1;
        }
    }

    // The bare grid over the library's, at its place and size, with its cells and model.
    QQmlComponent component(h.engine(), QUrl::fromLocalFile(QStringLiteral(ZELVO_BENCH_SOURCE_DIR "/BareGrid.qml")));
    const QPointF at = grid->mapToItem(h.window()->contentItem(), QPointF(0, 0));
    auto *tileGrid = grid->parentItem();   // the ItemCoverGrid control
    QObject *made = component.createWithInitialProperties(
        {{QStringLiteral("model"), grid->property("model")},
         {QStringLiteral("serverId"), id},
         {QStringLiteral("cellWidth"), grid->property("cellWidth")},
         {QStringLiteral("cellHeight"), grid->property("cellHeight")},
         {QStringLiteral("tileWidth"), tileGrid->property("tileWidth")},
         {QStringLiteral("pictureHeight"), tileGrid->property("tileWidth").toDouble() / tileGrid->property("aspectRatio").toDouble()},
         {QStringLiteral("x"), at.x()},
         {QStringLiteral("y"), at.y()},
         {QStringLiteral("width"), grid->width()},
         {QStringLiteral("height"), grid->height()},
         {QStringLiteral("visible"), false}});
    auto *bare = qobject_cast<QQuickItem *>(made);
    if (!bare) {
        std::fprintf(stderr, "the bare grid is not made: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    bare->setParentItem(h.window()->contentItem());
    bare->setZ(1000);

    const double speed = qEnvironmentVariableIsSet("ZELVO_BENCH_SPEED") ? qEnvironmentVariableIntValue("ZELVO_BENCH_SPEED") : 23000;
    const int rounds = qEnvironmentVariableIsSet("ZELVO_BENCH_ROUNDS") ? qEnvironmentVariableIntValue("ZELVO_BENCH_ROUNDS") : 3;
    const auto run = [&](bool tiles) {
        bare->setVisible(!tiles);
        screen->setVisible(tiles);
        std::fprintf(stderr, "%s pass\n", tiles ? "tiles" : "bare");
        return flick(h.window(), tiles ? grid : bare, speed);
    };
    std::printf("library grid of %d films, %d columns, cell %.0f x %.0f, %.0f px/s, load %s\n", totalItems,
                int(grid->width() / grid->property("cellWidth").toDouble()), grid->property("cellWidth").toDouble(),
                grid->property("cellHeight").toDouble(), speed, loadAverage().constData());
    std::printf("warm-up\n");
    print("bare", run(false));
    print("tiles", run(true));
    QList<double> ratios, bareP95, tileP95, bareP50, tileP50, bareFps, tileFps, bareCores, tileCores;
    for (int i = 0; i < rounds; ++i) {
        std::printf("round %d (load %s)\n", i + 1, loadAverage().constData());
        const Pass b = run(false);
        print("bare", b);
        const Pass t = run(true);
        print("tiles", t);
        ratios << t.p95 / b.p95;
        bareP95 << b.p95;
        tileP95 << t.p95;
        bareP50 << b.p50;
        tileP50 << t.p50;
        bareFps << b.fps();
        tileFps << t.fps();
        bareCores << b.cores;
        tileCores << t.cores;
    }
    std::printf("medians of %d rounds (least to most), load at the end %s\n", rounds, loadAverage().constData());
    std::printf("  bare   %s fps, p50 %s ms, p95 %s ms, %s cores\n", spread(bareFps, "%.1f").constData(),
                spread(bareP50, "%.1f").constData(), spread(bareP95, "%.1f").constData(), spread(bareCores, "%.2f").constData());
    std::printf("  tiles  %s fps, p50 %s ms, p95 %s ms, %s cores\n", spread(tileFps, "%.1f").constData(),
                spread(tileP50, "%.1f").constData(), spread(tileP95, "%.1f").constData(), spread(tileCores, "%.2f").constData());
    std::printf("  p95 tiles / bare: %s (goal <= 1.5)\n", spread(ratios, "%.2f").constData());
    return 0;
}
