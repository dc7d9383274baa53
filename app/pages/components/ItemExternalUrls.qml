pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// The item's external links as a horizontally scrolling row of outlined buttons (16 of inset at
// both ends, 8 apart): the site's picture (by lower-cased name; tvdb by theme) or a link icon, then
// the name. A click opens the address with the platform's opener; only web addresses are opened.
ListView {
    id: row
    objectName: "itemExternalUrls"

    property var item
    readonly property var links: ItemBlocks.blockValues(row.item).externalUrls || []

    orientation: ListView.Horizontal
    leftMargin: 16
    rightMargin: 16
    spacing: 8
    implicitHeight: 36
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: links
    Accessible.role: Accessible.List

    delegate: T.AbstractButton {
        id: button
        required property itemExternalLink modelData
        required property int index
        readonly property string picture: ItemBlocks.linkPictureName(modelData.name, FluTheme.dark)
        objectName: "externalUrl_" + index
        height: row.height
        width: content.implicitWidth + 24
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        text: modelData.name
        Accessible.role: Accessible.Link
        Accessible.name: text
        onClicked: ItemBlocks.openExternalUrl(modelData.url)

        background: Rectangle {
            radius: 4
            color: button.pressed ? FluTheme.itemPressColor : button.hovered ? FluTheme.itemHoverColor : "transparent"
            border.width: 1
            border.color: FluTheme.dividerColor
            FluFocusRectangle { visible: button.visualFocus; radius: 4 }
        }
        contentItem: Item {
            Row {
                id: content
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Image {
                    objectName: "externalUrlPicture"
                    visible: button.picture !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    source: button.picture !== "" ? Qt.resolvedUrl("assets/" + button.picture + ".png") : ""
                    height: button.modelData.pictureHeight
                    width: implicitHeight > 0 ? height * implicitWidth / implicitHeight : 0
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                    mipmap: true
                }
                FluIcon {
                    objectName: "externalUrlIcon"
                    visible: button.picture === ""
                    anchors.verticalCenter: parent.verticalCenter
                    iconSource: 0xE157
                    iconSize: 16
                    iconColor: FluTheme.fontPrimaryColor
                }
                FluText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: button.modelData.name
                    textFormat: Text.PlainText
                }
            }
        }
    }
}
