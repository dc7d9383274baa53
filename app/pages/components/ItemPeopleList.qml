import QtQuick
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The cast and crew of an item as a horizontal row of ItemPeople tiles (144 × coverScale wide,
// pictures at 2/3, captions 48 × `textScale`), 16 of inset and 16 between tiles, eased wheel
// scrolling and the row arrows; tiles are built as they scroll into view. An item without people
// gives an empty row of full height.
Item {
    id: control
    objectName: "itemPeopleList"

    property var item
    property var serverId: Router.shellServer ? Router.shellServer.serverId : undefined
    property real textScale: 1

    readonly property var people: ItemBlocks.blockValues(control.item).people || []
    readonly property real tileWidth: 144 * ItemBlocks.coverScale
    readonly property real captionHeight: 48 * textScale
    readonly property alias view: list

    implicitHeight: tileWidth * 3 / 2 + captionHeight
    height: implicitHeight

    ListScrollController {
        anchors.fill: parent
        flickable: list
        leftInset: 16
        rightInset: 16
        bottomInset: control.captionHeight

        ListView {
            id: list
            objectName: "peopleRow"
            anchors.fill: parent
            orientation: ListView.Horizontal
            leftMargin: 16
            rightMargin: 16
            spacing: 16
            clip: false
            boundsBehavior: Flickable.StopAtBounds
            model: control.people
            Accessible.role: Accessible.List
            delegate: ItemPeople {
                required property itemPerson modelData
                required property int index
                objectName: "person_" + index
                person: modelData
                serverId: control.serverId
                tileWidth: control.tileWidth
                captionHeight: control.captionHeight
                placeholder: Component { CoverBox {} }
                errorView: Component { CoverBox { glyph: 0xE7FD } }
            }
        }
    }
}
