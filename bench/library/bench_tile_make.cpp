// Making tiles: 200 poster tiles (ItemCover) of the film library's items made at once, as a grid's or
// the home page's first screen makes them, against 200 bare cells (a picture through the same image
// cache and two texts) made the same way, taken in turn in one process. Every
// third item is played and every item has a rating, as in the film library. `ZELVO_BENCH_ROUNDS`
// rounds (default 9): the medians, the range, and the median of the rounds' ratios. Run under
// xvfb-run; pin with taskset for steadier figures.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

#include "film_library.h"
#include "models/remote/item_list.h"
#include "utils/json.h"
#include "page_harness.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kTiles = 200;

// A maker of `kind` items (a poster tile or a bare cell) in the window, each given an item.
constexpr const char *kMaker = R"(
import QtQuick
import ZelvoApp
Item {
    id: root
    property var serverId
    property var items: []
    function make(tiles, n) {
        for (let i = 0; i < n; ++i)
            (tiles ? tile : bare).createObject(root, {item: items[i % items.length], x: (i % 8) * 150, y: Math.floor(i / 8) % 4 * 290})
    }
    function clear() {
        for (let i = root.children.length - 1; i >= 0; --i)
            root.children[i].destroy()
    }
    Component {
        id: tile
        ItemCover { serverId: root.serverId; width: 144; height: 272; showYear: true }
    }
    Component {
        id: bare
        Item {
            property var item
            width: 144
            height: 272
            Image {
                id: picture
                width: 144
                height: 216
                asynchronous: true
                fillMode: Image.PreserveAspectCrop
                source: CoverTiles.imageSource(root.serverId, parent.item, ["primary"], width, height)
            }
            Text { id: title; y: 220; width: 144; text: CoverTiles.itemName(parent.item); elide: Text.ElideRight; horizontalAlignment: Text.AlignHCenter }
            Text { anchors.top: title.bottom; width: 144; text: "1999"; horizontalAlignment: Text.AlignHCenter }
        }
    }
}
)";

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

}   // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    PageHarness h;
    if (!h.setUp(QSize(1280, 800)))
        return 1;
    film_library::serve(h.server(), 1000);
    const qint64 id = h.addServer(QStringLiteral("Living room"));
    h.setShellServer(id);
    QQmlComponent component(h.engine());
    component.setData(kMaker, QUrl(QStringLiteral("file:///bench/TileMaker.qml")));
    // The items as the grids' models hand them (records, not script objects).
    QVariantList items;
    for (int i = 0; i < 50; ++i) {
        const QJsonObject object{{QStringLiteral("Id"), QStringLiteral("film-%1").arg(i)},
                                 {QStringLiteral("Name"), QStringLiteral("Film number %1").arg(i)},
                                 {QStringLiteral("Type"), QStringLiteral("Movie")},
                                 {QStringLiteral("ProductionYear"), 1950 + i},
                                 {QStringLiteral("CommunityRating"), 5.0 + i / 10.0},
                                 {QStringLiteral("ImageTags"), QJsonObject{{QStringLiteral("Primary"), QStringLiteral("t%1").arg(i)}}},
                                 {QStringLiteral("UserData"), QJsonObject{{QStringLiteral("Played"), i % 3 == 0}}}};
        items << QVariant::fromValue(Item::fromJson(json::parse(QJsonDocument(object).toJson(QJsonDocument::Compact))));
    }
    auto *maker = qobject_cast<QQuickItem *>(component.createWithInitialProperties({{QStringLiteral("serverId"), id},
                                                                                    {QStringLiteral("items"), items}}));
    if (!maker) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    maker->setParentItem(h.window()->contentItem());
    const auto makeOnce = [&](bool tiles) {
        QElapsedTimer clock;
        clock.start();
        QMetaObject::invokeMethod(maker, "make", Q_ARG(QVariant, tiles), Q_ARG(QVariant, kTiles));
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        h.waitForRendering();
        QTest::qWait(300);
        QMetaObject::invokeMethod(maker, "clear");
        QTest::qWait(200);
        return ms;
    };
    // Warm-up: the types compiled, the fonts and pictures read.
    makeOnce(false);
    makeOnce(true);
    const int rounds = qEnvironmentVariableIsSet("ZELVO_BENCH_ROUNDS") ? qEnvironmentVariableIntValue("ZELVO_BENCH_ROUNDS") : 9;
    QList<double> bare, tiles, ratios;
    for (int i = 0; i < rounds; ++i) {
        bare << makeOnce(false);
        tiles << makeOnce(true);
        ratios << tiles.last() / bare.last();
    }
    QFile load(QStringLiteral("/proc/loadavg"));
    load.open(QIODevice::ReadOnly);
    std::printf("making %d at once, medians of %d rounds (load %s)\n", kTiles, rounds,
                load.readAll().split(' ').mid(0, 3).join(' ').constData());
    std::printf("  bare cells   %7.1f ms (%.1f to %.1f)\n", median(bare), *std::min_element(bare.begin(), bare.end()),
                *std::max_element(bare.begin(), bare.end()));
    std::printf("  poster tiles %7.1f ms (%.1f to %.1f)\n", median(tiles), *std::min_element(tiles.begin(), tiles.end()),
                *std::max_element(tiles.begin(), tiles.end()));
    std::printf("  ratio tiles / bare: %.2f (%.2f to %.2f)\n", median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}
