import QtQuick
import Zelvo.Fluent
import ZelvoApp

// One person of a cast row: the picture (`tileWidth` wide at `aspectRatio`, rounded by 8), the name
// and the role line below it in a caption area of `captionHeight`. A click opens the person's page;
// the tile grows by 1.06 under the pointer.
ScaleHoverRegion {
    id: tile

    property var person
    property var serverId
    property real tileWidth: 144
    property real aspectRatio: 2 / 3
    property real captionHeight: 48
    property Component placeholder: null
    property Component errorView: null

    readonly property real pictureHeight: tileWidth / aspectRatio

    width: tileWidth
    height: pictureHeight + captionHeight

    MouseArea {
        id: area
        objectName: "personArea"
        width: tile.tileWidth
        height: tile.height
        cursorShape: Qt.PointingHandCursor
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: tile.person ? tile.person.name : ""
        Accessible.onPressAction: tile.open()
        Keys.onReturnPressed: tile.open()
        Keys.onSpacePressed: tile.open()
        onClicked: tile.open()

        RoundedBox {
            width: tile.tileWidth
            height: tile.pictureHeight
            radius: 8
            ZelvoImage {
                objectName: "personPicture"
                anchors.fill: parent
                source: tile.person ? ItemBlocks.peopleImageSource(tile.serverId, tile.person, tile.tileWidth,
                                                                   tile.pictureHeight) : ""
                fillMode: Image.PreserveAspectCrop
                placeholder: tile.placeholder
                errorView: tile.errorView
            }
        }
        Column {
            y: tile.pictureHeight + 4
            width: tile.tileWidth
            FluText {
                objectName: "personName"
                width: parent.width
                text: tile.person ? tile.person.name : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            FluText {
                objectName: "personRole"
                width: parent.width
                text: tile.person ? tile.person.role : ""
                textFormat: Text.PlainText
                font: FluTextStyle.Caption
                color: FluTheme.fontSecondaryColor
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        FluFocusRectangle { visible: area.activeFocus; radius: 8 }
    }

    function open() {
        if (tile.person)
            ItemBlocks.openPerson(tile.serverId, tile.person.id)
    }
}
