import QtQuick
import Zelvo.Fluent
import ZelvoApp

// One chapter of a video: the picture (`tileWidth` wide at 16/9, rounded by 8), the chapter's name
// and its start time below it in a caption area of `captionHeight`. A click hands the chapter to
// `chapterAction`; the tile grows by 1.06 under the pointer.
ScaleHoverRegion {
    id: tile

    property var item
    property var chapter
    property int chapterIndex: 0
    property var serverId
    property real tileWidth: 200
    property real aspectRatio: 16 / 9
    property real captionHeight: 44
    property var chapterAction: null

    readonly property real pictureHeight: tileWidth / aspectRatio

    width: tileWidth
    height: pictureHeight + captionHeight

    function open() {
        if (tile.chapterAction)
            tile.chapterAction(ItemBlocks.chapterAt(tile.item, tile.chapterIndex)) // qmllint disable type
    }

    MouseArea {
        id: area
        objectName: "chapterArea"
        width: tile.tileWidth
        height: tile.height
        cursorShape: Qt.PointingHandCursor
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: tile.chapter ? tile.chapter.name + " " + tile.chapter.time : ""
        Accessible.onPressAction: tile.open()
        Keys.onReturnPressed: tile.open()
        Keys.onSpacePressed: tile.open()
        onClicked: tile.open()

        RoundedBox {
            width: tile.tileWidth
            height: tile.pictureHeight
            radius: 8
            ZelvoImage {
                objectName: "chapterPicture"
                anchors.fill: parent
                source: tile.chapter ? ItemBlocks.chapterImageSource(tile.serverId, tile.item, tile.chapterIndex,
                                                                     tile.tileWidth, tile.pictureHeight) : ""
                fillMode: Image.PreserveAspectCrop
                placeholder: Component { CoverBox {} }
                errorView: Component { CoverBox { glyph: 0xE02C } }
            }
        }
        Column {
            y: tile.pictureHeight + 4
            x: 8
            width: tile.tileWidth - 16
            FluText {
                objectName: "chapterName"
                width: parent.width
                text: tile.chapter ? tile.chapter.name : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            FluText {
                objectName: "chapterTime"
                width: parent.width
                text: tile.chapter ? tile.chapter.time : ""
                color: FluTheme.fontSecondaryColor
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        FluFocusRectangle { visible: area.activeFocus; radius: 8 }
    }
}
