pragma ComponentBehavior: Bound
import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The chapters of a video as a horizontal row of ItemChapter tiles (200 × coverScale wide, pictures
// at 16/9, captions 44 × `textScale`), 16 of inset and 16 between tiles, eased wheel scrolling and
// the row arrows; tiles are built as they scroll into view. A click runs `chapterAction` with the
// chapter (its JSON form). An item without chapters gives an empty row of full height.
Item {
    id: control
    objectName: "itemChapterList"

    property var item
    property var serverId: Router.shellServer ? Router.shellServer.serverId : undefined
    property var chapterAction: null
    property real textScale: 1

    readonly property var chapters: ItemBlocks.blockValues(control.item).chapters || []
    readonly property real tileWidth: 200 * ItemBlocks.coverScale
    readonly property real captionHeight: 44 * textScale
    readonly property alias view: list

    implicitHeight: tileWidth * 9 / 16 + captionHeight
    height: implicitHeight

    ListScrollController {
        anchors.fill: parent
        flickable: list
        leftInset: 16
        rightInset: 16
        bottomInset: control.captionHeight

        ListView {
            id: list
            objectName: "chapterRow"
            anchors.fill: parent
            orientation: ListView.Horizontal
            leftMargin: 16
            rightMargin: 16
            spacing: 16
            clip: false
            boundsBehavior: Flickable.StopAtBounds
            model: control.chapters
            Accessible.role: Accessible.List
            delegate: ItemChapter {
                required property itemChapterEntry modelData
                required property int index
                objectName: "chapter_" + index
                item: control.item
                chapter: modelData
                chapterIndex: index
                serverId: control.serverId
                tileWidth: control.tileWidth
                captionHeight: control.captionHeight
                chapterAction: control.chapterAction
            }
        }
    }
}
