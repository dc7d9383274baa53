import QtQuick
import Zelvo.Fluent
import ZelvoApp

// A tile of a library list: the cover area with the name (and the year) under it.
Item {
    id: tile

    required property int index
    required property string name
    required property var productionYear
    property real tileHeight: 216
    property bool showYear: false
    signal opened(int row)

    objectName: "tile_" + index
    height: tileHeight + (showYear ? 44 : 26)
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.onPressAction: tile.opened(index)

    Rectangle {
        id: cover
        width: parent.width
        height: tile.tileHeight
        radius: 6
        color: FluTheme.dark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(0, 0, 0, 0.05)
        border.color: mouse.containsMouse ? FluTheme.primaryColor : "transparent"
        FluIcon {
            anchors.centerIn: parent
            iconSource: 0xE3F4   // image
            iconSize: 36
            iconColor: FluTheme.fontTertiaryColor
        }
    }
    FluText {
        id: title
        anchors.top: cover.bottom
        anchors.topMargin: 6
        width: parent.width
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: tile.name
    }
    FluText {
        anchors.top: title.bottom
        width: parent.width
        visible: tile.showYear
        textFormat: Text.PlainText
        color: FluTheme.fontSecondaryColor
        font: FluTextStyle.Caption
        text: tile.productionYear !== undefined && tile.productionYear !== null ? String(tile.productionYear) : ""
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.opened(tile.index)
    }
}
