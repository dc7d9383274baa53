// ItemListModel fed 10,000 items in pages of 60 into a GridView (run under xvfb-run):
//   - the view's scroll position after each insert (it must not move),
//   - the number of delegates alive (about one screenful plus the cache buffer),
//   - heap in use and resident memory at 600 and at 10,000 items,
//   - time per page from the answer to the rows laid out.
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "../bench_memory.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "common/state/paged_list_controller.h"

namespace {

// The page source stops at this count and the second loading loop runs until the model holds this
// many rows, so both must use the same number.
constexpr int totalItems = 10000;

// Answers without ever suspending, so the times measured hold no network wait. A page is cut at
// the end of the list: with pages of 60, start 9960 gives the last 40 items, and a start at or
// past the total gives an empty page that still reports the full total.
QCoro::Task<ItemList> page(int start)
{
    ItemList list;
    list.totalRecordCount = totalItems;
    for (int i = start; i < std::min(start + refreshPageSize, totalItems); ++i) {
        Item item;
        // Zero-padded hexadecimal, 32 characters wide, so each index gets its own id: 255 ends in
        // "00ff".
        item.id = QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0'));
        item.serverId = QStringLiteral("f3a1c2d4e5f60718293a4b5c6d7e8f90");
        item.name = QStringLiteral("Film number %1").arg(i);
        item.type = QStringLiteral("Movie");
        item.productionYear = 1950 + i % 70;
        item.runTimeTicks = qint64(6000 + i % 3000) * 1000000;
        item.primaryImageTag = QStringLiteral("%1").arg(i * 7919, 32, 16, QLatin1Char('0'));
        item.primaryImageAspectRatio = 0.6666;
        item.communityRating = 5.0 + (i % 50) / 10.0;
        item.officialRating = QStringLiteral("PG-13");
        // Built anew for each item, so every overview has its own heap block. The literals above,
        // such as the server id, share static data and add no text to the heap per item.
        item.overview = QStringLiteral("A story told in %1 words about a film and its people. ").arg(i).repeated(4);
        UserData data;
        data.played = i % 3 == 0;
        data.isFavorite = i % 11 == 0;
        item.userData = data;
        list.items << item;
    }
    co_return list;
}

using Memory = BenchMemory;
const auto memory = benchMemory;

// Each round delivers what is pending, asks for a frame and delivers again. It is repeated because
// laying out one frame can queue work for the next.
void settle(QQuickWindow *window)
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        window->requestUpdate();
        QCoreApplication::processEvents();
    }
}

// Counts the direct children of the view's content item. The name must match the delegate's
// objectName in the QML below; other children, if the view adds some, are left out.
int delegates(QQuickItem *grid)
{
    auto *content = grid->property("contentItem").value<QQuickItem *>();
    int n = 0;
    for (QQuickItem *child : content->childItems())
        n += child->objectName() == QLatin1String("tile") ? 1 : 0;
    return n;
}

}   // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    auto *list = new PagedItemListCubit([](int start, CacheMode) { return page(start); }, 1);
    PagedListController controller(list, nullptr, nullptr);

    // Declared after the controller, so it is destroyed before it, and no binding outlives the
    // object it reads.
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("controller"), &controller);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import QtQuick.Window
        Window {
            width: 1280; height: 720; visible: true
            property alias grid: grid
            GridView {
                id: grid
                anchors.fill: parent
                cellWidth: 160; cellHeight: 280
                model: controller.model
                delegate: Rectangle {
                    objectName: "tile"
                    required property string name
                    required property var productionYear
                    required property bool played
                    width: 150; height: 270; color: played ? "#335" : "#333"
                    Text { text: name; textFormat: Text.PlainText; color: "white"; width: parent.width; elide: Text.ElideRight }
                    Text { y: 20; text: productionYear ?? ""; textFormat: Text.PlainText; color: "white" }
                }
            }
        })",
                      QUrl(QStringLiteral("qrc:/bench.qml")));
    // Null if the QML fails to load; the cast then gives null too, so the one check below covers
    // both a failed load and a root that is no window.
    std::unique_ptr<QObject> root(component.create());
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    auto *grid = root->property("grid").value<QQuickItem *>();
    settle(window);
    // Taken with the window already up, so the scene's own cost is in the baseline and not in the
    // later growth.
    const Memory empty = memory();

    // The first page comes before the clock starts. With pages of 60, nine more then reach 600
    // rows, and the early mean is over those nine.
    QCoro::waitFor(list->refresh());
    QElapsedTimer early;
    early.start();
    int earlyPages = 0;
    while (controller.model()->rowCount() < 600) {
        QCoro::waitFor(list->loadMore());
        QCoreApplication::processEvents();
        ++earlyPages;
    }
    const double earlyMs = double(early.nsecsElapsed()) / earlyPages / 1e6;
    settle(window);
    // 600 items in 8 columns make 75 rows of 280, 21000 pixels high, so 2000 is well inside the
    // content, 40 pixels into the eighth row.
    grid->setProperty("contentY", 2000.0);   // the user has scrolled down some rows
    settle(window);
    // Read back after settling, so later inserts are compared with the position the view really
    // kept.
    const double scrolledTo = grid->property("contentY").toDouble();
    const Memory at600 = memory();
    const int delegatesAt600 = delegates(grid);

    int moved = 0;
    int maxDelegates = 0;
    qint64 worstNs = 0;
    qint64 sumNs = 0;
    int pages = 0;
    QElapsedTimer timer;
    while (controller.model()->rowCount() < totalItems) {
        timer.start();
        QCoro::waitFor(list->loadMore());
        QCoreApplication::processEvents();
        // Read before settling, so the frames asked for there are not charged to the page.
        const qint64 ns = timer.nsecsElapsed();
        settle(window);
        worstNs = std::max(worstNs, ns);
        sumNs += ns;
        ++pages;
        // An exact comparison is right here: an untouched position keeps the very same value.
        if (grid->property("contentY").toDouble() != scrolledTo)
            ++moved;
        maxDelegates = std::max(maxDelegates, delegates(grid));
    }
    const Memory at10000 = memory();

    const int columns = int(1280 / 160);
    // Height divided by row height, rounded up, plus one for a row cut at both edges: 999 / 280
    // gives 3, so 4 rows and 32 tiles.
    const int rowsOnScreen = (720 + 279) / 280 + 1;
    std::printf("items                      %d in pages of %d (%d pages after the first 600)\n",
                controller.model()->rowCount(), refreshPageSize, pages);
    std::printf("scroll position            %.0f before, %.0f after; inserts that moved it: %d\n", scrolledTo,
                grid->property("contentY").toDouble(), moved);
    std::printf("delegates alive            %d at 600 items, at most %d up to 10,000 (one screen: %d x %d = %d)\n",
                delegatesAt600, maxDelegates, columns, rowsOnScreen, columns * rowsOnScreen);
    std::printf("time per page              mean %.2f ms up to 600 items; from 600 to 10,000 mean %.2f ms, worst %.2f ms\n"
                "                           (answer to rows inserted; each page copies the list held)\n",
                earlyMs, double(sumNs) / pages / 1e6, double(worstNs) / 1e6);
    std::printf("heap in use                %.1f MiB empty, %.1f MiB at 600, %.1f MiB at 10,000 (+%.1f KiB per item)\n",
                empty.heapMiB, at600.heapMiB, at10000.heapMiB,
                (at10000.heapMiB - at600.heapMiB) * 1024.0 / (totalItems - 600));
    std::printf("resident memory            %.1f MiB empty, %.1f MiB at 600, %.1f MiB at 10,000\n", empty.rssMiB,
                at600.rssMiB, at10000.rssMiB);
    // Scripts can tell the outcomes apart: 1 means the scene did not load, 2 that at least one
    // insert moved the view.
    return moved == 0 ? 0 : 2;
}
