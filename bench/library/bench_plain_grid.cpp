// The floor of the library flick, sharing nothing with the program: a plain Qt Quick GridView in a
// process of its own, each cell a picture read from a file (Image, asynchronous, at the tile's
// size) and two texts, at the place and size of the library screen's grid, flicked as the program's
// grid is (flick_pass.h). bench_library_flick starts it once per round and reads its lines:
//   pass <fps> <p50 ms> <p95 ms> <longest ms> <cores> <frames> <seconds> <render ms> <render p95 ms>
//        <sync ms> <drawing ms> <swap ms>
// the first pass of each start warms the pictures up (the page cache), the others are measured.
//
//   bench_plain_grid <window WxH> <grid x,y,WxH> <cell WxH> <tile WxH> <items> <pictures folder> <speed> <passes>
// The pictures folder holds poster-0.jpg ... poster-7.jpg; item i shows poster-(i % 8), at an
// address of its own ("...jpg?<i>"): Qt Quick keeps decoded pictures by address, and with eight
// addresses the grid decoded eight pictures once and drew the same eight textures for 10,000 cells,
// where the program reads and decodes a picture for every film, as a grid of a real library must.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "flick_pass.h"
#include "flick_rounds.h"

#include <cstdio>

namespace {

constexpr const char *kGrid = R"(
import QtQuick
GridView {
    id: grid
    property string pictures
    property real tileWidth
    property real pictureHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    delegate: Item {
        required property int index
        width: grid.cellWidth
        height: grid.cellHeight
        Image {
            id: picture
            width: grid.tileWidth
            height: grid.pictureHeight
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
            sourceSize.width: width
            sourceSize.height: height
            source: grid.pictures + "/poster-" + (parent.index % 8) + ".jpg?" + parent.index
        }
        Text {
            id: title
            y: picture.height + 4
            width: grid.tileWidth
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
            color: "#FFFFFF"
            text: "Film number " + parent.index
        }
        Text {
            anchors.top: title.bottom
            width: grid.tileWidth
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            color: "#C0C0C0"
            font.pixelSize: 12
            text: String(1950 + parent.index % 70)
        }
    }
}
)";

QSizeF sizeOf(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    return parts.size() == 2 ? QSizeF(parts.at(0).toDouble(), parts.at(1).toDouble()) : QSizeF();
}

}   // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 9) {
        std::fprintf(stderr, "usage: bench_plain_grid <window WxH> <grid x,y,WxH> <cell WxH> <tile WxH> <items> <pictures> <speed> <passes>\n");
        return 2;
    }
    const QSizeF windowSize = sizeOf(args.at(1));
    const QStringList place = args.at(2).split(QLatin1Char(','));
    const QSizeF gridSize = sizeOf(place.value(2));
    const QSizeF cell = sizeOf(args.at(3));
    const QSizeF tile = sizeOf(args.at(4));
    const int items = args.at(5).toInt();
    const QString pictures = QUrl::fromLocalFile(args.at(6)).toString();
    const double speed = args.at(7).toDouble();
    const int passes = args.at(8).toInt();

    QQuickWindow window;
    window.resize(windowSize.toSize());
    window.setColor(Qt::black);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(kGrid, QUrl());
    QObject *made = component.createWithInitialProperties(
        {{QStringLiteral("model"), items},
         {QStringLiteral("pictures"), pictures},
         {QStringLiteral("cellWidth"), cell.width()},
         {QStringLiteral("cellHeight"), cell.height()},
         {QStringLiteral("tileWidth"), tile.width()},
         {QStringLiteral("pictureHeight"), tile.height()},
         {QStringLiteral("x"), place.value(0).toDouble()},
         {QStringLiteral("y"), place.value(1).toDouble()},
         {QStringLiteral("width"), gridSize.width()},
         {QStringLiteral("height"), gridSize.height()}});
    auto *grid = qobject_cast<QQuickItem *>(made);
    if (!grid) {
        std::fprintf(stderr, "the plain grid is not made: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    grid->setParentItem(window.contentItem());
    window.show();
    if (!flick_pass::waitUntil([&] { return window.isExposed(); }, 10000))
        return 1;
    for (int i = 0; i < passes; ++i) {
        const flick_pass::Pass p = flick_pass::flick(&window, grid, speed);
        std::printf("%s\n", flick_rounds::passLine(p).constData());
        std::fflush(stdout);
    }
    return 0;
}
