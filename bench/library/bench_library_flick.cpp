// The library grid scrolled end to end fast: the library screen's grid of 10,000 films (its tiles,
// clipped as a vertical grid is) against its floor, a plain GridView that shares nothing with the
// program (bench_plain_grid: a process of its own, Qt Quick only, each cell a picture read from a
// file and two texts), at the same place and size with the same cells and the same pictures, taken
// in turn in each round. Each pass moves the grid from its top to its end at a steady speed
// (`ZELVO_BENCH_SPEED` pixels per second, default 23,000, the view placed by the clock before each
// frame) and records the time between the frames shown meanwhile (on the render thread) and the
// processor time of the process (flick_pass.h). One warm-up pass of the tiles (the pictures reach
// the disk cache); the floor warms up in each of its starts. Then `ZELVO_BENCH_ROUNDS` rounds
// (default 3): per pass frames per second, the median, 95th percentile and longest frame time, and
// processor cores used; per round the ratio of the tiles' 95th percentile to the floor's. Medians
// and the range of the rounds. Also the pictures the tiles asked the image cache for in each pass
// (against the cells the floor's grid made). Run under xvfb-run; pin with taskset for steadier figures.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "film_library.h"
#include "flick_pass.h"
#include "page_harness.h"

#include "common/cache/image_provider.h"

#include <QQuickAsyncImageProvider>

#include <algorithm>
#include <atomic>
#include <optional>
#include <cstdio>
#include <memory>

#include <sys/resource.h>

namespace {

using flick_pass::Pass;
using flick_pass::print;

constexpr int totalItems = 10000;

// The program's image provider, counting the pictures asked of it (each one read and decoded).
class CountingProvider : public QQuickAsyncImageProvider
{
public:
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override
    {
        ++asked;
        return _provider.requestImageResponse(id, requestedSize);
    }
    std::atomic_int asked{0};

private:
    ZelvoImageProvider _provider;
};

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
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    PageHarness h;
    if (!h.setUp(QSize(1280, 800)))
        return 1;
    film_library::serve(h.server(), totalItems);
    const qint64 id = h.addServer(QStringLiteral("Living room"));
    h.setShellServer(id);
    QQuickItem *screen = h.showRoute(QStringLiteral("/view"), QVariantList{id, film_library::library()});
    QQuickItem *grid = nullptr;
    if (!screen || !flick_pass::waitUntil([&] { return (grid = PageHarness::findIn(screen, QStringLiteral("itemCoverGrid")))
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
        if (!flick_pass::waitUntil([&] { return grid->property("count").toInt() > before; }, 30000)) {
            std::fprintf(stderr, "no page after %d items\n", before);
            return 1;
        }
    }

    // The pictures the tiles ask for, counted on their way to the program's provider.
    auto *pictureCount = new CountingProvider;
    h.engine()->removeImageProvider(QLatin1String(ZelvoImageProvider::providerId));
    h.engine()->addImageProvider(QLatin1String(ZelvoImageProvider::providerId), pictureCount);

    // The floor: the same pictures as files, the grid's place and size, its cells and tiles.
    QTemporaryDir pictures;
    for (int i = 0; i < 8; ++i) {
        QFile file(pictures.filePath(QStringLiteral("poster-%1.jpg").arg(i)));
        if (!file.open(QIODevice::WriteOnly) || file.write(film_library::poster(i, QSize(200, 280))) < 0)
            return 1;
    }
    const QPointF at = grid->mapToItem(h.window()->contentItem(), QPointF(0, 0));
    auto *tileGrid = grid->parentItem();   // the ItemCoverGrid control
    const auto pair = [](double a, double b) { return QStringLiteral("%1x%2").arg(a).arg(b); };
    const QStringList floorArgs{
        pair(h.window()->width(), h.window()->height()),
        QStringLiteral("%1,%2,").arg(at.x()).arg(at.y()) + pair(grid->width(), grid->height()),
        pair(grid->property("cellWidth").toDouble(), grid->property("cellHeight").toDouble()),
        pair(tileGrid->property("tileWidth").toDouble(),
             tileGrid->property("tileWidth").toDouble() / tileGrid->property("aspectRatio").toDouble()),
        QString::number(totalItems),
        pictures.path()};
    const QString floorProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_plain_grid");
    const double speed = qEnvironmentVariableIsSet("ZELVO_BENCH_SPEED") ? qEnvironmentVariableIntValue("ZELVO_BENCH_SPEED") : 23000;
    const int rounds = qEnvironmentVariableIsSet("ZELVO_BENCH_ROUNDS") ? qEnvironmentVariableIntValue("ZELVO_BENCH_ROUNDS") : 3;
    // One start of the floor: a warm-up pass, then the pass measured.
    const auto runFloor = [&]() -> std::optional<Pass> {
        std::fprintf(stderr, "floor pass\n");
        QProcess floor;
        floor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        floor.start(floorProgram, floorArgs + QStringList{QString::number(speed), QStringLiteral("2")});
        if (!floor.waitForFinished(300000) || floor.exitCode() != 0)
            return std::nullopt;
        std::optional<Pass> last;
        for (const QByteArray &line : floor.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() != 8 || f.at(0) != "pass")
                continue;
            Pass p;
            p.p50 = f.at(2).toDouble();
            p.p95 = f.at(3).toDouble();
            p.longest = f.at(4).toDouble();
            p.cores = f.at(5).toDouble();
            p.frames = f.at(6).toInt();
            p.seconds = f.at(7).toDouble();
            last = p;
        }
        return last;
    };
    const auto runTiles = [&] {
        std::fprintf(stderr, "tiles pass\n");
        const int asked = pictureCount->asked;
        const Pass p = flick_pass::flick(h.window(), grid, speed);
        std::printf("  (%d pictures asked of the image provider)\n", pictureCount->asked - asked);
        return p;
    };
    std::printf("library grid of %d films, %d columns, cell %.0f x %.0f, %.0f px/s, load %s\n", totalItems,
                int(grid->width() / grid->property("cellWidth").toDouble()), grid->property("cellWidth").toDouble(),
                grid->property("cellHeight").toDouble(), speed, loadAverage().constData());
    std::printf("warm-up\n");
    print("tiles", runTiles());
    QList<double> ratios, bareP95, tileP95, bareP50, tileP50, bareFps, tileFps, bareCores, tileCores;
    for (int i = 0; i < rounds; ++i) {
        std::printf("round %d (load %s)\n", i + 1, loadAverage().constData());
        const std::optional<Pass> floor = runFloor();
        if (!floor) {
            std::fprintf(stderr, "the floor (%s) gave no figures\n", qPrintable(floorProgram));
            return 1;
        }
        const Pass b = *floor;
        print("floor", b);
        const Pass t = runTiles();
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
    std::printf("  floor  %s fps, p50 %s ms, p95 %s ms, %s cores\n", spread(bareFps, "%.1f").constData(),
                spread(bareP50, "%.1f").constData(), spread(bareP95, "%.1f").constData(), spread(bareCores, "%.2f").constData());
    std::printf("  tiles  %s fps, p50 %s ms, p95 %s ms, %s cores\n", spread(tileFps, "%.1f").constData(),
                spread(tileP50, "%.1f").constData(), spread(tileP95, "%.1f").constData(), spread(tileCores, "%.2f").constData());
    std::printf("  p95 tiles / floor: %s (goal <= 1.5)\n", spread(ratios, "%.2f").constData());
    return 0;
}
