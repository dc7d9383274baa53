pragma ComponentBehavior: Bound
import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The technical information of every version of the page item: "Media Info", the version's name
// (its path instead while the show-path flag is on, for an administrator; a click toggles the
// flag), the item's creation time, container, size and running time, then one card 240 wide per
// stream (kind picture and label, the stream's lines, scrollable inside the card).
Column {
    id: control
    objectName: "mediaStreamsSection"

    property var holder: null

    readonly property var sources: holder ? holder.mediaInfo : []

    width: parent ? parent.width : 0
    visible: sources.length > 0
    height: visible ? implicitHeight : 0

    Repeater {
        model: control.sources
        delegate: Column {
            id: source
            required property mediaInfoSource modelData
            required property int index
            objectName: "mediaSource_" + index
            width: control.width
            spacing: 4

            FluText {
                x: 16
                width: control.width - 32
                text: S.mediaInfo
                font.pixelSize: 18
                font.bold: true
            }
            Rectangle {
                id: nameLine
                objectName: "mediaSourceName_" + source.index
                x: 12
                width: Math.min(nameText.implicitWidth + 8, control.width - 24)
                height: nameText.implicitHeight + 4
                radius: 4
                color: nameMouse.containsMouse ? FluTheme.itemHoverColor : "transparent"
                property alias text: nameText.text
                Accessible.role: Accessible.Button
                Accessible.name: nameText.text
                Accessible.onPressAction: control.holder.toggleShowPath()
                FluText {
                    id: nameText
                    x: 4
                    y: 2
                    width: parent.width - 8
                    text: source.modelData.title
                    textFormat: Text.PlainText
                    font: FluTextStyle.BodyStrong
                    wrapMode: Text.WrapAnywhere
                }
                MouseArea {
                    id: nameMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: control.holder.toggleShowPath()
                }
            }
            FluText {
                x: 16
                visible: text !== ""
                text: source.modelData.dateCreated
                color: FluTheme.fontSecondaryColor
            }
            FluText {
                objectName: "mediaSourceInfo_" + source.index
                x: 16
                text: source.modelData.info
                textFormat: Text.PlainText
                color: FluTheme.fontSecondaryColor
            }
            Item { width: 1; height: 4 }
            ListView {
                id: cards
                objectName: "mediaStreams_" + source.index
                width: control.width
                height: source.modelData.streams.length > 0 ? 384 : 16
                orientation: ListView.Horizontal
                leftMargin: 16
                rightMargin: 16
                spacing: 16
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: source.modelData.streams
                delegate: Rectangle {
                    id: card
                    required property mediaInfoStream modelData
                    required property int index
                    objectName: "streamCard_" + source.index + "_" + index
                    width: 240
                    height: cards.height - 16
                    radius: 8
                    color: FluTheme.dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(0, 0, 0, 0.04)
                    border.width: 1
                    border.color: FluTheme.dividerColor

                    Row {
                        id: kindRow
                        x: 12
                        y: 12
                        spacing: 6
                        visible: card.modelData.kind !== ""
                        height: visible ? implicitHeight : 0
                        FluIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            iconSource: card.modelData.kind === "video" ? 0xE04B
                                       : card.modelData.kind === "audio" ? 0xE050 : 0xE048
                            iconSize: 20
                        }
                        FluText {
                            objectName: "streamKind_" + source.index + "_" + card.index
                            anchors.verticalCenter: parent.verticalCenter
                            text: card.modelData.label
                            font: FluTextStyle.BodyStrong
                        }
                    }
                    Flickable {
                        anchors.fill: parent
                        anchors.topMargin: kindRow.visible ? kindRow.height + 20 : 12
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        anchors.bottomMargin: 12
                        contentHeight: detail.implicitHeight
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        FluText {
                            id: detail
                            objectName: "streamText_" + source.index + "_" + card.index
                            width: parent.width
                            text: card.modelData.text
                            textFormat: Text.PlainText
                            wrapMode: Text.WrapAnywhere
                            font: FluTextStyle.Caption
                            color: FluTheme.fontSecondaryColor
                        }
                    }
                }
            }
            Item { width: 1; height: 16 }
        }
    }
}
