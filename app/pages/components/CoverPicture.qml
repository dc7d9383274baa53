import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The picture of a tile: the item's picture at the tile's size through the image cache, fit
// "contain" for TV channels and "cover" otherwise, with placeholder and error views, rounded by 8.
// Overlays (badges, bars) go inside as children.
Item {
    id: picture

    default property alias overlays: overlayHolder.data
    property var item
    property var serverId
    property var imagePriority: ["primary", "backdrop", "thumb"]
    property bool fitContain: false
    property Component placeholder: null
    property Component errorView: null

    readonly property alias image: image

    ZelvoImage {
        id: image
        objectName: "coverImage"
        anchors.fill: parent
        source: picture.width > 0 ? CoverTiles.imageSource(picture.serverId, picture.item, picture.imagePriority,
                                                           picture.width, picture.height)
                                  : ""
        fillMode: picture.fitContain ? Image.PreserveAspectFit : Image.PreserveAspectCrop
        placeholder: picture.placeholder
        errorView: picture.errorView
        // The picture and its boxes; the software renderer shows square corners.
        radius: 8
    }

    Item {
        id: overlayHolder
        anchors.fill: parent
    }
}
