// The library grid flicked in `Zelvo Kivra` itself: the host's own start path (HostApplication
// loading libapp.so from the data folder) in a home holding one stored server, the library opened
// as a user opens it (a click on its tile in the home page's library row), its 10,000 films loaded
// page by page, then the grid flicked end to end at `ZELVO_BENCH_SPEED` px/s (default 23,000) with
// the frames timed as they are presented (flick_pass.h), against the floor (bench_plain_grid: a
// plain GridView of pictures from files in a process of its own, at the grid's place and size in a
// window of the host window's size), taken in turn in each round (`ZELVO_BENCH_ROUNDS`, default 3)
// after one warm-up pass of the tiles (their pictures reach the disk cache; the floor warms up in
// each of its starts). The bench's process is the media server: its loopback fake server answers
// the host from another process, as a real server does. Also the pictures the host fetched from
// the server in each pass. Run under xvfb-run; pin with taskset (the host, its server and the
// floor inherit it).
//
// The child (ZELVO_BENCH_MODE=shell) is the host: it reports "ready <geometry>" once the grid holds
// every film, then runs a pass for each "pass" line on its input and reports it as a line
// (flick_rounds::passLine). It links the host's library only (see bench_cold_start).
//
// ZELVO_BENCH_SERVER_CPU=n keeps the server (this process) on core n and starts the host and the
// floor on the other cores this process was given (`taskset -c 4,5,6` with n = 6: both on 4 and 5),
// as a real server runs on a machine of its own; unset, all share the cores given.
//
// ZELVO_BENCH_HIDE=<objectName>,... hides the host's items of these object names before each pass
// (and "background" takes the root screen's fill away): what each part of the screen costs the
// render thread a frame, by the pass's figures with and without it. Only the first host hides
// them: with ZELVO_BENCH_OTHER_DATA_DIR naming this build's own data folder, each round has the
// screen with and without the parts.
//
// ZELVO_BENCH_THEME=light|dark|system: the theme stored in the hosts' homes (the program's default: dark).
//
// ZELVO_BENCH_STILL=1: before the passes the host also times still frames of the library (drawn one
// after the other without a move, every picture in view shown) with parts of the screen hidden in
// turn, twice round: the render thread's mean time a frame for each, on its error output.
//
// To compare two builds in one run: ZELVO_BENCH_OTHER_DATA_DIR names the data folder of another
// build (its libapp.so and data), whose host runs beside the first (in a home of its own); the two
// take turns at passing first, round by round, and each host raises its window over the other's
// before its pass (their windows lie at the same place: the one underneath would pass with its
// frames never copied to the screen). The end prints the builds' differences round by round.
// ZELVO_BENCH_DATA_DIR names the first host's data folder (default: this build's); with both
// naming the same build, the run measures the two slots against each other.
#include "host_application.h"

#include "../bench_home.h"
#include "film_library.h"
#include "flick_pass.h"
#include "flick_rounds.h"

#include <QApplication>
#include <QDir>
#include <QJSValue>
#include <QElapsedTimer>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <sched.h>
#include <unistd.h>

namespace {

constexpr int totalItems = 10000;
constexpr const char *kModeVariable = "ZELVO_BENCH_MODE";
constexpr const char *kDataDirVariable = "ZELVO_BENCH_DATA_DIR";
constexpr const char *kOtherDataDirVariable = "ZELVO_BENCH_OTHER_DATA_DIR";
// Set by the bench in the environment of the host of ZELVO_BENCH_OTHER_DATA_DIR's build.
constexpr const char *kOtherHostVariable = "ZELVO_BENCH_OTHER_HOST";

// The first shown item under `root` for which `match` holds.
template <class F>
QQuickItem *findShownIf(QQuickItem *root, F match)
{
    if (!root || !root->isVisible())
        return nullptr;
    if (match(root))
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findShownIf(child, match))
            return found;
    }
    return nullptr;
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "shell: %s\n", what);
    std::fflush(stderr);
    std::_Exit(1);
}

// Child: the items of `names` anywhere in the window's item tree. The tree is walked by its items,
// not by object ownership: items a Loader, a Repeater or a view makes (the library's header, tabs
// and bar, the tiles) are owned by their maker but are children of the item they are shown in.
QList<QQuickItem *> itemsNamed(QQuickWindow *window, const QStringList &names)
{
    QList<QQuickItem *> found;
    QList<QQuickItem *> pending{window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        if (names.contains(item->objectName()))
            found << item;
        pending << item->childItems();
    }
    return found;
}

// Child: ZELVO_BENCH_HIDE's parts of the screen hidden (tiles made since the last pass included).
void hideParts(QQuickWindow *window)
{
    const QStringList names = qEnvironmentVariable("ZELVO_BENCH_HIDE").split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (names.isEmpty())
        return;
    const QList<QQuickItem *> items = itemsNamed(window, names);
    for (QQuickItem *item : items)
        item->setVisible(false);
    if (names.contains(QLatin1String("background"))) {
        for (QQuickItem *root : itemsNamed(window, {QStringLiteral("rootScreen")}))
            root->setProperty("color", QColor(Qt::transparent));
    }
    std::fprintf(stderr, "shell: %d items hidden (%s)\n", int(items.size()), qPrintable(names.join(QLatin1Char(','))));
}

// Child: the render thread's mean time a frame (its sync to the end of the swap) over `ms` of still
// frames drawn back to back, with the items of `names` hidden meanwhile.
double stillFrames(QQuickWindow *window, const QStringList &names, int ms)
{
    QList<QPointer<QQuickItem>> hidden;
    for (QQuickItem *item : itemsNamed(window, names)) {
        if (item->isVisible()) {
            item->setVisible(false);
            hidden << item;
        }
    }
    QQuickItem *root = findShownIf(window->contentItem(), [](QQuickItem *item) { return item->objectName() == QLatin1String("rootScreen"); });
    const QVariant fill = root ? root->property("color") : QVariant();
    if (root && names.contains(QLatin1String("background")))
        root->setProperty("color", QColor(Qt::transparent));
    QMutex lock;
    QElapsedTimer clock;
    clock.start();
    qint64 start = -1;
    double total = 0;
    int frames = 0;
    const auto begin = QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [&] {
        QMutexLocker locker(&lock);
        start = clock.nsecsElapsed();
    }, Qt::DirectConnection);
    const auto end = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        QMutexLocker locker(&lock);
        if (start >= 0) {
            total += double(clock.nsecsElapsed() - start) / 1e6;
            ++frames;
        }
        start = -1;
    }, Qt::DirectConnection);
    const auto again = QObject::connect(window, &QQuickWindow::afterAnimating, window, [window] { window->update(); });
    window->update();
    QTest::qWait(200);   // the frames of the change itself left out
    {
        QMutexLocker locker(&lock);
        total = 0;
        frames = 0;
    }
    QTest::qWait(ms);
    QObject::disconnect(again);
    QTest::qWait(100);
    QObject::disconnect(begin);
    QObject::disconnect(end);
    for (const QPointer<QQuickItem> &item : std::as_const(hidden)) {
        if (item)
            item->setVisible(true);
    }
    if (root && names.contains(QLatin1String("background")))
        root->setProperty("color", fill);
    QMutexLocker locker(&lock);
    return frames > 0 ? total / frames : 0;
}

// Child: the host, its library opened and flicked on request.
int runShell(int argc, char **argv)
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("com.ferrow"));
    QCoreApplication::setApplicationName(QStringLiteral("Zelvo"));
    const QString dataDir = qEnvironmentVariableIsSet(kDataDirVariable) ? qEnvironmentVariable(kDataDirVariable)
                                                                        : QStringLiteral(ZELVO_DATA_DIR);
    zelvo::host::HostApplication host({}, dataDir);
    QTimer::singleShot(0, &host, [&host] { host.start(); });

    QQuickWindow *window = nullptr;
    QQuickItem *libraryTile = nullptr;
    // The library's tile in the home page's library row, as the user finds it.
    if (!flick_pass::waitUntil([&] {
            window = host.window();
            libraryTile = window && window->isExposed()
                ? findShownIf(window->contentItem(), [](QQuickItem *item) {
                      return item->property("name").toString() == QLatin1String("Movies")
                          && item->findChild<QQuickItem *>(QStringLiteral("coverClickArea"));
                  })
                : nullptr;
            return libraryTile != nullptr;
        },
                               60000)) {
        QByteArray names;
        if (window)
            findShownIf(window->contentItem(), [&names](QQuickItem *item) {
                if (item->objectName().startsWith(QLatin1String("itemCover_")))
                    names += ' ' + item->property("name").toByteArray();
                return false;
            });
        const QByteArray what = "no library tile on the home page (" + bench_home::benchHomeShown(window).describe()
            + "; tiles shown:" + names + ")";
        fail(what.constData());
    }
    // Scrolled into view as a user scrolls the home page down to its library row.
    if (QQuickItem *list = bench_home::findShown(window->contentItem(), QStringLiteral("homeList"))) {
        const double below = libraryTile->mapToScene(QPointF(0, libraryTile->height())).y() - window->height() + 40;
        if (below > 0)
            list->setProperty("contentY", list->property("contentY").toDouble() + below);
    }
    QTest::qWait(500);
    const QPointF centre = libraryTile->mapToScene(QPointF(libraryTile->width() / 2, libraryTile->height() / 3));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());

    QQuickItem *grid = nullptr;
    // The films the grid holds: its item model's count (the grid's view may be a list of rows).
    const auto films = [&grid] {
        const QVariant items = grid->parentItem()->property("items");
        QObject *model = items.value<QObject *>();
        if (!model && items.canConvert<QJSValue>())
            model = items.value<QJSValue>().toQObject();
        return model ? model->property("count").toInt() : grid->property("count").toInt();
    };
    if (!flick_pass::waitUntil([&] {
            grid = bench_home::findShown(window->contentItem(), QStringLiteral("itemCoverGrid"));
            return grid && films() > 0;
        },
                               30000))
        fail("the library screen showed no grid");
    // Every page loaded first, so that no page's arrival lands in a pass.
    while (films() < totalItems) {
        const int before = films();
        QMetaObject::invokeMethod(grid, "positionViewAtEnd");
        if (!flick_pass::waitUntil([&] { return films() > before; }, 30000))
            fail("no more pages");
    }
    QQuickItem *tileGrid = grid->parentItem();   // the ItemCoverGrid control
    const QPointF at = grid->mapToScene(QPointF(0, 0));
    const double tileWidth = tileGrid->property("tileWidth").toDouble();
    // ZELVO_BENCH_SCREENSHOTS=<folder>: the library as the host shows it before the passes, for
    // comparing two builds by eye ("library.png" from the first host, "library-other.png" from the
    // host of ZELVO_BENCH_OTHER_DATA_DIR). Taken before "ready": the next build's window is mapped
    // over this one once this one is ready, and the window underneath gets a leave and so drops the
    // hover of the tile under the resting pointer.
    if (qEnvironmentVariableIsSet("ZELVO_BENCH_SCREENSHOTS")) {
        QTest::qWait(1500);
        const QString name = qEnvironmentVariableIsSet(kOtherHostVariable) ? QStringLiteral("library-other.png") : QStringLiteral("library.png");
        window->grabWindow().save(QDir(qEnvironmentVariable("ZELVO_BENCH_SCREENSHOTS")).filePath(name));
    }
    std::printf("ready %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g\n", window->width() * 1.0, window->height() * 1.0, at.x(), at.y(),
                grid->width(), grid->height(), grid->property("cellWidth").toDouble(),
                grid->property("cellHeight").toDouble(), tileWidth,
                tileWidth / tileGrid->property("aspectRatio").toDouble());
    std::fflush(stdout);

    if (qEnvironmentVariableIsSet("ZELVO_BENCH_STILL")) {
        QMetaObject::invokeMethod(grid, "positionViewAtBeginning");
        QTest::qWait(3000);
        const QList<QPair<const char *, QStringList>> parts{
            {"whole screen", {}},
            {"without the title bar", {QStringLiteral("titleBar")}},
            {"without the navigation pane", {QStringLiteral("pane")}},
            {"without the header, tabs and bar", {QStringLiteral("viewTitle"), QStringLiteral("viewTabs"), QStringLiteral("listBar")}},
            {"without the root's fill", {QStringLiteral("background")}},
            {"without the grid", {QStringLiteral("itemCoverGrid")}},
            {"without the captions", {QStringLiteral("coverCaption")}},
            {"without the played marks", {QStringLiteral("playedMark")}},
            {"the grid alone", {QStringLiteral("titleBar"), QStringLiteral("pane"), QStringLiteral("viewTitle"), QStringLiteral("viewTabs"),
                                QStringLiteral("listBar"), QStringLiteral("background")}},
            {"nothing but the window's clear", {QStringLiteral("titleBar"), QStringLiteral("pane"), QStringLiteral("viewTitle"),
                                                QStringLiteral("viewTabs"), QStringLiteral("listBar"), QStringLiteral("background"),
                                                QStringLiteral("itemCoverGrid")}},
        };
        QMap<QByteArray, QList<double>> figures;
        for (int round = 0; round < 3; ++round) {
            for (const auto &part : parts)
                figures[part.first] << stillFrames(window, part.second, 1500);
        }
        for (const auto &part : parts) {
            QList<double> f = figures.value(part.first);
            std::sort(f.begin(), f.end());
            std::fprintf(stderr, "still %-34s render thread %5.2f ms a frame (rounds %.2f to %.2f)\n", part.first, f.at(1), f.first(), f.last());
        }
    }
    const double speed = qEnvironmentVariableIsSet("ZELVO_BENCH_SPEED") ? qEnvironmentVariableIntValue("ZELVO_BENCH_SPEED") : 23000;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    bool busy = false;
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::exit(0);
            return;
        }
        pending.append(buffer, n);
        if (busy)
            return;
        busy = true;
        while (pending.contains('\n')) {
            const QByteArray line = pending.left(pending.indexOf('\n'));
            pending.remove(0, line.size() + 1);
            if (line == "pass") {
                hideParts(window);
                // Each pass with the host's window on top. The two hosts' windows lie one over the
                // other, and Xvfb copies only the shown part of a frame into the screen: the host
                // under the other passed with its frames thrown away, about 1 ms a frame cheaper.
                window->raise();
                const flick_pass::Pass p = flick_pass::flick(window, grid, speed);
                std::printf("%s\n", flick_rounds::passLine(p).constData());
                std::fflush(stdout);
            } else if (line == "quit") {
                QCoreApplication::exit(0);
            }
        }
        busy = false;
    });
    return application.exec();
}

// Parent: the cores of the children and of the server (this process) when the server keeps a core
// of its own; `start` runs with the children's, so that what it starts inherits them.
class Cores
{
public:
    Cores()
    {
        if (!qEnvironmentVariableIsSet("ZELVO_BENCH_SERVER_CPU") || sched_getaffinity(0, sizeof _children, &_children) != 0)
            return;
        const int server = qEnvironmentVariableIntValue("ZELVO_BENCH_SERVER_CPU");
        CPU_CLR(server, &_children);
        CPU_ZERO(&_server);
        CPU_SET(server, &_server);
        _apart = CPU_COUNT(&_children) > 0;
        if (_apart)
            sched_setaffinity(0, sizeof _server, &_server);
    }
    template <class F>
    auto start(F f)
    {
        if (_apart)
            sched_setaffinity(0, sizeof _children, &_children);
        const auto back = qScopeGuard([this] {
            if (_apart)
                sched_setaffinity(0, sizeof _server, &_server);
        });
        return f();
    }

private:
    cpu_set_t _children{};
    cpu_set_t _server{};
    bool _apart = false;
};

// Parent: the child's next line that starts with `prefix`, or nothing after `ms`.
std::optional<QByteArray> lineFrom(QProcess &child, QByteArray &out, const QByteArray &prefix, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        const qsizetype end = out.indexOf('\n');
        if (end >= 0) {
            const QByteArray line = out.left(end);
            out.remove(0, end + 1);
            if (line.startsWith(prefix))
                return line;
            continue;
        }
        if (child.state() == QProcess::NotRunning)
            return std::nullopt;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        child.waitForReadyRead(20);
        out += child.readAllStandardOutput();
    }
    return std::nullopt;
}

}   // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qgetenv(kModeVariable) == "shell")
        return runShell(argc, argv);

    Cores cores;
    QGuiApplication application(argc, argv);
    FakeHttpServer server;
    if (!server.listen())
        return 1;
    bench_home::serveBenchHome(server);
    // The films of every library, their pages and posters (the floor's pictures).
    film_library::serveFilms(server, totalItems);
    int picturesAsked = 0;
    // The pictures of the pass asked for more than once.
    QSet<QByteArray> askedInPass;
    int askedAgain = 0;
    QElapsedTimer sinceLastPicture;
    sinceLastPicture.start();
    QObject::connect(&server, &FakeHttpServer::requestReceived, &server, [&](const FakeRequest &request) {
        if (request.path.contains(QLatin1String("/Images/"))) {
            ++picturesAsked;
            sinceLastPicture.restart();
            const QByteArray picture = request.target;
            if (askedInPass.contains(picture))
                ++askedAgain;
            else
                askedInPass.insert(picture);
        }
    });
    QTemporaryDir pictures;
    if (!film_library::writePosters(pictures.path()))
        return 1;

    // A host and its grid, ready for passes.
    struct Shell
    {
        QString dataDir;
        QTemporaryDir home;
        QProcess child;
        QByteArray out;
        flick_rounds::GridGeometry geometry;
        flick_rounds::Rounds figures;
    };
    std::vector<std::unique_ptr<Shell>> shells;
    shells.push_back(std::make_unique<Shell>());
    if (qEnvironmentVariableIsSet(kOtherDataDirVariable)) {
        shells.push_back(std::make_unique<Shell>());
        shells.back()->dataDir = qEnvironmentVariable(kOtherDataDirVariable);
    }
    for (const auto &shell : shells) {
        if (!bench_home::seedBenchHome(shell->home.path(), server.baseUrl()) || !bench_home::storeBenchTheme(shell->home.path()))
            return 1;
        QProcessEnvironment env = bench_home::benchChildEnvironment(shell->home.path());
        env.insert(QString::fromLatin1(kModeVariable), QStringLiteral("shell"));
        if (!shell->dataDir.isEmpty()) {
            env.insert(QString::fromLatin1(kDataDirVariable), shell->dataDir);
            env.insert(QString::fromLatin1(kOtherHostVariable), QStringLiteral("1"));
            env.remove(QStringLiteral("ZELVO_BENCH_HIDE"));
        }
        shell->child.setProcessEnvironment(env);
        shell->child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        cores.start([&] { shell->child.start(QCoreApplication::applicationFilePath(), {}); });
        const std::optional<QByteArray> ready = lineFrom(shell->child, shell->out, "ready", 180000);
        if (!ready) {
            std::fprintf(stderr, "the host never showed the library's grid\n");
            shell->child.kill();
            shell->child.waitForFinished(5000);
            return 1;
        }
        const QList<QByteArray> f = ready->split(' ');
        const auto at = [&f](int i) { return f.value(i + 1).toDouble(); };
        shell->geometry = {QSizeF(at(0), at(1)), QPointF(at(2), at(3)), QSizeF(at(4), at(5)), QSizeF(at(6), at(7)),
                           QSizeF(at(8), at(9))};
    }
    const flick_rounds::GridGeometry &geometry = shells.front()->geometry;
    const double speed = qEnvironmentVariableIsSet("ZELVO_BENCH_SPEED") ? qEnvironmentVariableIntValue("ZELVO_BENCH_SPEED") : 23000;
    const int rounds = qEnvironmentVariableIsSet("ZELVO_BENCH_ROUNDS") ? qEnvironmentVariableIntValue("ZELVO_BENCH_ROUNDS") : 3;
    const auto runTiles = [&](Shell &shell) -> std::optional<flick_pass::Pass> {
        std::fprintf(stderr, "tiles pass%s\n", shell.dataDir.isEmpty() ? "" : " (the other build)");
        const int asked = picturesAsked;
        askedInPass.clear();
        askedAgain = 0;
        shell.child.write("pass\n");
        const std::optional<QByteArray> line = lineFrom(shell.child, shell.out, "pass", 300000);
        if (!line)
            return std::nullopt;
        // A host may still be fetching pictures asked for in its pass: the next pass (of the floor
        // or of another build) starts once no picture has been asked for in a second, so that it
        // does not share the cores with this one's leftovers.
        const int atEnd = picturesAsked;
        QElapsedTimer draining;
        draining.start();
        while (sinceLastPicture.elapsed() < 1000 && draining.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            shell.child.waitForReadyRead(10);
        }
        shell.out += shell.child.readAllStandardOutput();
        std::printf("  (%d pictures fetched from the server, %d of them again in the pass%s; %d more after it, for %.1f s)\n",
                    atEnd - asked, askedAgain, shell.dataDir.isEmpty() ? "" : ", the other build", picturesAsked - atEnd,
                    picturesAsked > atEnd ? (draining.elapsed() - 1000) / 1000.0 : 0.0);
        return flick_rounds::readPassLine(*line);
    };
    std::printf("Zelvo Kivra's library grid of %d films, window %.0f x %.0f, grid at %.0f,%.0f %.0f x %.0f, cell %.0f x %.0f, "
                "%.0f px/s, load %s\n",
                totalItems, geometry.window.width(), geometry.window.height(), geometry.at.x(), geometry.at.y(),
                geometry.grid.width(), geometry.grid.height(), geometry.cell.width(), geometry.cell.height(), speed,
                flick_rounds::loadAverage().constData());
    std::printf("warm-up\n");
    for (const auto &shell : shells) {
        const std::optional<flick_pass::Pass> warm = runTiles(*shell);
        if (!warm)
            return 1;
        flick_pass::print("tiles", *warm);
    }
    // With two builds, each round's passes of the two: the builds are told apart by their
    // differences round by round, which the rounds' swings (larger than the builds' gap) leave whole.
    std::vector<std::array<flick_pass::Pass, 2>> pairs;
    for (int i = 0; i < rounds; ++i) {
        std::printf("round %d (load %s)\n", i + 1, flick_rounds::loadAverage().constData());
        const std::optional<flick_pass::Pass> floor = cores.start([&] { return flick_rounds::runFloor(geometry, totalItems, pictures.path(), speed); });
        if (!floor)
            return 1;
        // The builds take turns at passing first, so that nothing the order of the passes brings
        // (a cache the first pass fills, the load of the round) falls on one build only.
        std::array<flick_pass::Pass, 2> pair;
        for (std::size_t j = 0; j < shells.size(); ++j) {
            const std::size_t k = (i + j) % shells.size();
            Shell &shell = *shells[k];
            const std::optional<flick_pass::Pass> tiles = runTiles(shell);
            if (!tiles)
                return 1;
            shell.figures.add(*floor, *tiles);
            pair[k] = *tiles;
        }
        if (shells.size() == 2)
            pairs.push_back(pair);
    }
    for (const auto &shell : shells) {
        if (!shell->dataDir.isEmpty())
            std::printf("the other build (%s):\n", qPrintable(shell->dataDir));
        shell->figures.print(rounds);
        shell->child.write("quit\n");
        if (!shell->child.waitForFinished(10000))
            shell->child.kill();
    }
    if (!pairs.empty()) {
        // Round i's first pass was the first build's when i is even (counting from 0).
        QList<double> p95[3], render[3];
        int lower = 0;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const double p = pairs[i][1].p95 - pairs[i][0].p95;
            const double r = pairs[i][1].renderMean - pairs[i][0].renderMean;
            for (const std::size_t set : {std::size_t(0), 1 + i % 2}) {
                p95[set] << p;
                render[set] << r;
            }
            lower += p < 0 ? 1 : 0;
        }
        std::printf("paired, the other build minus this one, round by round: p95 %s ms, render thread %s ms a frame; "
                    "the other's p95 lower in %d of %d rounds\n",
                    flick_rounds::spread(p95[0], "%+.2f").constData(), flick_rounds::spread(render[0], "%+.2f").constData(), lower,
                    int(pairs.size()));
        std::printf("  rounds this build passed first: p95 %s ms, render thread %s ms\n", flick_rounds::spread(p95[1], "%+.2f").constData(),
                    flick_rounds::spread(render[1], "%+.2f").constData());
        std::printf("  rounds the other passed first:  p95 %s ms, render thread %s ms\n", flick_rounds::spread(p95[2], "%+.2f").constData(),
                    flick_rounds::spread(render[2], "%+.2f").constData());
    }
    return 0;
}
