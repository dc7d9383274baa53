// The library screen against a fake library of 10,000 films (run under xvfb-run):
//   - the pages asked for while the grid is scrolled to its end again and again (each once),
//   - the scroll position across each insert (kept),
//   - tiles alive (about a screenful plus the view's cache buffer),
//   - pictures asked for (only those near the view, also on the way back to the top),
//   - resident memory and heap at 600 and at 10,000 items.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQuickItem>
#include <QSet>
#include <QTest>

#include "../bench_memory.h"
#include "film_library.h"

#include <algorithm>
#include <cstdio>

#include "page_harness.h"

namespace {

constexpr int totalItems = 10000;

using Memory = BenchMemory;
const auto memory = benchMemory;

int tilesAlive(QQuickItem *grid)
{
    auto *content = grid->property("contentItem").value<QQuickItem *>();
    int n = 0;
    // Each delegate holds one tile.
    for (QQuickItem *delegate : content->childItems()) {
        for (QQuickItem *child : delegate->childItems())
            n += child->objectName().startsWith(QLatin1String("itemCover_")) ? 1 : 0;
    }
    return n;
}

}   // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    PageHarness h;
    if (!h.setUp(QSize(1280, 800)))
        return 1;
    FakeHttpServer &server = h.server();
    film_library::serve(server, totalItems);

    const qint64 id = h.addServer(QStringLiteral("Living room"));
    h.setShellServer(id);
    const Memory empty = memory();
    QQuickItem *screen = h.showRoute(QStringLiteral("/view"), QVariantList{id, film_library::library()});
    QQuickItem *grid = nullptr;
    if (!screen || !film_library::waitUntil([&] { return (grid = PageHarness::findIn(screen, QStringLiteral("itemCoverGrid")))
                                                      && grid->property("count").toInt() > 0; }, 30000)) {
        std::fprintf(stderr, "the library screen showed no grid\n");
        return 1;
    }

    const auto pictures = [&server] {
        int n = 0;
        for (const FakeRequest &request : server.requests())
            n += request.path.contains(QLatin1String("/Images/")) ? 1 : 0;
        return n;
    };
    // Scrolls to the end and waits for the next page; the position before the insert is kept
    // when the rows arrive below it.
    int moved = 0;
    int maxTiles = 0;
    Memory at600{};
    int picturesAt600 = 0;
    QElapsedTimer total;
    total.start();
    while (grid->property("count").toInt() < totalItems) {
        const int before = grid->property("count").toInt();
        QMetaObject::invokeMethod(grid, "positionViewAtEnd");
        QTest::qWait(1);
        const double y = grid->property("contentY").toDouble();
        if (!film_library::waitUntil([&] { return grid->property("count").toInt() > before; }, 30000)) {
            std::fprintf(stderr, "no page after %d items\n", before);
            return 1;
        }
        QTest::qWait(1);
        if (grid->property("contentY").toDouble() != y)
            ++moved;
        maxTiles = std::max(maxTiles, tilesAlive(grid));
        if (before < 600 && grid->property("count").toInt() >= 600) {
            at600 = memory();
            picturesAt600 = pictures();
        }
    }
    const double scrollMs = double(total.elapsed());
    h.waitForRendering();
    const Memory at10000 = memory();
    const int picturesAtEnd = pictures();
    QMetaObject::invokeMethod(grid, "positionViewAtBeginning");
    h.waitForRendering();
    QTest::qWait(500);
    const int picturesBack = pictures() - picturesAtEnd;

    QMap<int, int> starts;
    for (const FakeRequest &request : server.requests()) {
        if (request.path.endsWith(QLatin1String("/Items")) && request.queryItem(QStringLiteral("ParentId")) == QLatin1String("lib-films"))
            starts[request.queryItem(QStringLiteral("StartIndex")).toInt()] += 1;
    }
    int twice = 0;
    for (auto it = starts.cbegin(); it != starts.cend(); ++it)
        twice += it.value() > 1 ? 1 : 0;

    std::printf("items                      %d of %d in %d pages (%.1f s to scroll to the end)\n",
                grid->property("count").toInt(), totalItems, int(starts.size()), scrollMs / 1000.0);
    std::printf("pages asked more than once %d (start 0 may be asked twice: cache, then network)\n", twice);
    std::printf("inserts that moved the view %d\n", moved);
    std::printf("tiles alive                at most %d\n", maxTiles);
    std::printf("pictures asked for         %d up to 600 items, %d up to 10,000, %d more on the way back to the top\n",
                picturesAt600, picturesAtEnd, picturesBack);
    std::printf("heap in use                %.1f MiB before the screen, %.1f MiB at 600, %.1f MiB at 10,000\n",
                empty.heapMiB, at600.heapMiB, at10000.heapMiB);
    std::printf("resident memory            %.1f MiB before the screen, %.1f MiB at 600, %.1f MiB at 10,000\n",
                empty.rssMiB, at600.rssMiB, at10000.rssMiB);
    return 0;
}
