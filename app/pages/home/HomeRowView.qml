import QtQuick
import Zelvo.Fluent
import ZelvoApp

// One row of the home page: its title (18 px, bold) over a horizontal row of tiles. Continue
// watching and next up show episode tiles; the library row and the latest rows item tiles. The
// whole title line of a latest row opens the library.
Item {
    id: row
    objectName: "homeRow_" + rowKey

    required property HomePageHolder holder
    required property int index
    required property string rowKey
    required property string kind
    required property string title
    required property string libraryId
    required property real tileWidth
    required property real aspectRatio
    required property bool thumbFirst
    required property int titleLines
    required property bool yearLine
    required property bool showRemoveFromResume
    required property string titleRoute
    required property var items

    readonly property string shownTitle: kind === "resume" ? S.continueWatching
                                       : kind === "nextUp" ? S.nextUp
                                       : kind === "library" ? S.library : title

    height: titleLine.height + tiles.height + 8

    Item {
        id: titleLine
        objectName: "homeRowTitle_" + row.rowKey
        width: row.width
        height: 44
        activeFocusOnTab: row.titleRoute !== ""
        Accessible.role: row.titleRoute !== "" ? Accessible.Link : Accessible.Heading
        Accessible.name: row.shownTitle
        Keys.onReturnPressed: row._openTitle()
        Keys.onSpacePressed: row._openTitle()

        Rectangle {
            anchors.fill: parent
            color: titleMouse.containsMouse && row.titleRoute !== "" ? FluTheme.itemHoverColor : "transparent"
        }
        Row {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            FluText {
                anchors.verticalCenter: parent.verticalCenter
                text: row.shownTitle
                font.pixelSize: 18
                font.bold: true
            }
            FluIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.titleRoute !== ""
                iconSource: 0xE5C8
                iconSize: 16
                iconColor: FluTheme.fontPrimaryColor
            }
        }
        MouseArea {
            id: titleMouse
            anchors.fill: parent
            enabled: row.titleRoute !== ""
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: row._openTitle()
        }
    }

    function _openTitle() {
        if (row.titleRoute !== "")
            holder.openLibrary(row.libraryId)
    }

    // Tiles: width tileWidth (cover scale applied), 16 apart, 16 of inset at both ends.
    ListView {
        id: tiles
        objectName: "homeRowTiles_" + row.rowKey
        anchors.top: titleLine.bottom
        width: row.width
        height: row.tileWidth / row.aspectRatio + 52
        orientation: ListView.Horizontal
        spacing: 16
        leftMargin: 16
        rightMargin: 16
        clip: true
        model: row.items
        delegate: Rectangle {
            required property string name
            required property int index
            objectName: "homeTile_" + row.rowKey + "_" + index
            width: row.tileWidth
            height: row.tileWidth / row.aspectRatio
            radius: 8
            color: FluTheme.itemHoverColor
            FluText {
                anchors.top: parent.bottom
                anchors.topMargin: 4
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: name
            }
        }
    }
}
