// Screenshots for comparing how the tiles look, not a timing: the home page of the start-up
// benches' server (posters, episode pictures, the carousel) and the library grid of the film
// library, each in both themes once every picture has loaded and faded in, plus each at twice the
// size around the first tiles' corners. Written as PNG files to the folder given as the first
// argument (build/screenshots/... by convention, never into the repository). Run under xvfb-run.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QTest>

#include "../bench_home.h"
#include "film_library.h"
#include "page_harness.h"

#include <cstdio>

namespace {

// Every picture shown has loaded (or failed) and its fade has ended.
bool settled(const PageHarness &h)
{
    for (QQuickItem *picture : h.findAll(QStringLiteral("zelvoImagePicture"))) {
        if (!picture->parentItem() || !picture->parentItem()->isVisible() || picture->property("source").toUrl().isEmpty())
            continue;
        const int status = picture->property("status").toInt();
        if (status == 2 || (status == 1 && picture->opacity() < 1))
            return false;
    }
    return true;
}

void shoot(PageHarness &h, const QDir &folder, const QString &name, QQuickItem *zoomAround)
{
    for (const bool dark : {true, false}) {
        h.setDark(dark);
        h.moveMouseAway();
        film_library::waitUntil([&] { return settled(h); }, 15000);
        QTest::qWait(300);
        const QImage image = h.grab();
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        image.save(folder.filePath(QStringLiteral("%1-%2.png").arg(name, theme)));
        if (zoomAround) {
            const QPointF at = zoomAround->mapToScene(QPointF(0, 0));
            const QRect part = QRect(at.toPoint() - QPoint(8, 8), QSize(320, 260)).intersected(image.rect());
            image.copy(part).scaled(part.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(folder.filePath(QStringLiteral("%1-corners-%2.png").arg(name, theme)));
        }
    }
}

}   // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_tile_screens <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());
    PageHarness h;
    if (!h.setUp(QSize(1280, 800)))
        return 1;
    bench_home::serveBenchHome(h.server());
    const qint64 id = h.addServer(QStringLiteral("Living room"));
    h.setShellServer(id);

    h.showComponent(QStringLiteral("MyHomePage"));
    h.router()->goBranch(0);
    QQuickItem *tile = nullptr;
    if (!film_library::waitUntil([&] { return (tile = h.findVisible(QStringLiteral("itemCover_0"))) != nullptr; }, 30000)) {
        std::fprintf(stderr, "the home page showed no poster\n");
        return 1;
    }
    shoot(h, folder, QStringLiteral("home"), h.findVisible(QStringLiteral("episodeCover_0")));
    // The rows of posters in view.
    QQuickItem *list = h.findVisible(QStringLiteral("homeList"));
    QQuickItem *row = h.findVisible(QStringLiteral("homeRow_latest:lib-movies"));
    if (list && row)
        list->setProperty("contentY", list->property("contentY").toDouble() + row->mapToItem(list, QPointF(0, 0)).y() - 100);
    shoot(h, folder, QStringLiteral("home-rows"), row ? PageHarness::findIn(row, QStringLiteral("itemCover_0")) : nullptr);

    film_library::serve(h.server(), 200);
    QQuickItem *screen = h.showRoute(QStringLiteral("/view"), QVariantList{id, film_library::library()});
    QQuickItem *grid = nullptr;
    if (!screen || !film_library::waitUntil([&] { return (grid = PageHarness::findIn(screen, QStringLiteral("itemCoverGrid")))
                                                      && grid->property("count").toInt() > 0; }, 30000)) {
        std::fprintf(stderr, "the library screen showed no grid\n");
        return 1;
    }
    grid->setProperty("clip", true);
    shoot(h, folder, QStringLiteral("library"), PageHarness::findIn(screen, QStringLiteral("itemCover_0")));
    std::printf("screenshots in %s\n", qPrintable(folder.absolutePath()));
    return 0;
}
