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
// (against the cells the floor's grid made). The fake server answers on a thread of its own during
// the passes. Run under xvfb-run; pin with taskset for steadier figures. bench_shell_flick takes the
// same passes in the host program itself.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include "film_library.h"
#include "flick_pass.h"
#include "flick_rounds.h"
#include "page_harness.h"

#include "common/cache/image_provider.h"

#include <QQuickAsyncImageProvider>

#include <atomic>
#include <optional>
#include <cstdio>
#include <memory>

#include <sys/resource.h>

namespace {

using flick_pass::Pass;
using flick_pass::print;
using flick_rounds::loadAverage;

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

    // From here the fake server answers on a thread of its own, as a real server answers in a
    // process of its own: the grid's thread only asks (the floor reads files; asking a loopback
    // server is the honest difference between them).
    // ZELVO_BENCH_SERVER_THREAD=0 keeps it on the grid's thread, as until December 16.
    const bool serverAside = qEnvironmentVariable("ZELVO_BENCH_SERVER_THREAD") != QLatin1String("0");
    QThread serverThread;
    serverThread.setObjectName(QStringLiteral("fake server"));
    if (serverAside) {
        h.server().moveToThread(&serverThread);
        serverThread.start();
    }
    const auto serverBack = qScopeGuard([&] {
        if (!serverAside)
            return;
        QMetaObject::invokeMethod(
            &h.server(), [&] { h.server().moveToThread(app.thread()); }, Qt::BlockingQueuedConnection);
        serverThread.quit();
        serverThread.wait();
    });

    // The pictures the tiles ask for, counted on their way to the program's provider.
    auto *pictureCount = new CountingProvider;
    h.engine()->removeImageProvider(QLatin1String(ZelvoImageProvider::providerId));
    h.engine()->addImageProvider(QLatin1String(ZelvoImageProvider::providerId), pictureCount);

    // The floor: the same pictures as files, the grid's place and size, its cells and tiles.
    QTemporaryDir pictures;
    if (!film_library::writePosters(pictures.path()))
        return 1;
    const QPointF at = grid->mapToItem(h.window()->contentItem(), QPointF(0, 0));
    auto *tileGrid = grid->parentItem();   // the ItemCoverGrid control
    const double tileWidth = tileGrid->property("tileWidth").toDouble();
    const flick_rounds::GridGeometry geometry{
        h.window()->size(), at, grid->size(),
        QSizeF(grid->property("cellWidth").toDouble(), grid->property("cellHeight").toDouble()),
        QSizeF(tileWidth, tileWidth / tileGrid->property("aspectRatio").toDouble())};
    const double speed = qEnvironmentVariableIsSet("ZELVO_BENCH_SPEED") ? qEnvironmentVariableIntValue("ZELVO_BENCH_SPEED") : 23000;
    const int rounds = qEnvironmentVariableIsSet("ZELVO_BENCH_ROUNDS") ? qEnvironmentVariableIntValue("ZELVO_BENCH_ROUNDS") : 3;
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
    flick_rounds::Rounds figures;
    for (int i = 0; i < rounds; ++i) {
        std::printf("round %d (load %s)\n", i + 1, loadAverage().constData());
        const std::optional<Pass> floor = flick_rounds::runFloor(geometry, totalItems, pictures.path(), speed);
        if (!floor)
            return 1;
        figures.add(*floor, runTiles());
    }
    figures.print(rounds);
    return 0;
}
