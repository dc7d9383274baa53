import QtQuick
import ZelvoApp

// The floor of the flick bench: a grid of the library's items as plain as a grid of pictures gets,
// each cell a picture through the same image cache (cropped to the tile's size) and two texts.
GridView {
    id: grid

    property var serverId
    property real tileWidth: 144
    property real pictureHeight: 216

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    delegate: Item {
        required property var model
        width: grid.cellWidth
        height: grid.cellHeight
        Image {
            id: picture
            width: grid.tileWidth
            height: grid.pictureHeight
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
            source: CoverTiles.imageSource(grid.serverId, parent.model.item, ["primary", "backdrop", "thumb"],
                                           width, height)
        }
        Text {
            id: title
            y: picture.height + 4
            width: grid.tileWidth
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
            color: "#FFFFFF"
            text: parent.model.name
        }
        Text {
            anchors.top: title.bottom
            width: grid.tileWidth
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            color: "#C0C0C0"
            font.pixelSize: 12
            text: parent.model.productionYear !== undefined ? String(parent.model.productionYear) : ""
        }
    }
}
