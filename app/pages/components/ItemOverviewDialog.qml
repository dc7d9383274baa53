import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The whole overview of an item in a dialog (at most 480 × 400, centred; a click outside closes
// it): the picture (192 × 108 for an episode, else 104 × 156) beside the title (an episode: series
// name and "S1E2-3 - Name"), then the overview, selectable, scrolling in the remaining height.
// `serverId`: the server the picture comes from.
FluPopup {
    id: dialog
    objectName: "overviewDialog"

    property var item
    property var serverId: Router.shellServer ? Router.shellServer.serverId : undefined

    readonly property var values: ItemBlocks.blockValues(dialog.item)
    readonly property bool episode: values.isEpisode === true
    readonly property real pictureWidth: episode ? 192 : 104
    readonly property real pictureHeight: episode ? 108 : 156

    width: Math.min(480, parent ? parent.width - 32 : 480)
    height: Math.min(400, parent ? parent.height - 32 : 400, top.height + 8 + fullText.implicitHeight + 2 * padding)
    padding: 16
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    focus: true

    background: Rectangle {
        radius: 12
        color: FluTheme.dark ? Qt.rgba(43 / 255, 43 / 255, 43 / 255, 1) : "#FFFFFF"
        FluShadow { radius: 12; elevation: 6 }
    }

    contentItem: Item {
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.values.name || ""

        Column {
            id: body
            width: parent.width
            spacing: 8

            Row {
                id: top
                width: parent.width
                spacing: 8

                RoundedBox {
                    width: dialog.pictureWidth
                    height: dialog.pictureHeight
                    radius: 8
                    ZelvoImage {
                        objectName: "overviewPicture"
                        anchors.fill: parent
                        source: ItemBlocks.imageSource(dialog.serverId, dialog.item, dialog.pictureWidth, dialog.pictureHeight)
                        fillMode: Image.PreserveAspectCrop
                        placeholder: Component { CoverBox {} }
                        errorView: Component { CoverBox { glyph: dialog.values.isPerson ? 0xE7FD : 0xE3F4 } }
                    }
                }

                Item {
                    width: parent.width - dialog.pictureWidth - 8
                    height: dialog.pictureHeight
                    Column {
                        width: parent.width
                        anchors.verticalCenter: dialog.episode ? parent.verticalCenter : undefined
                        spacing: 4
                        FluTextCopyable {
                            objectName: "overviewTitle"
                            width: parent.width
                            text: dialog.episode ? (dialog.values.seriesName || "") : (dialog.values.name || "")
                            font.pixelSize: 18
                            font.bold: true
                            maximumLineCount: dialog.episode ? 2 : 3
                        }
                        FluTextCopyable {
                            objectName: "overviewEpisodeLine"
                            visible: dialog.episode
                            width: parent.width
                            text: dialog.values.episodeLine || ""
                            font: FluTextStyle.Body
                            maximumLineCount: 2
                        }
                    }
                }
            }

            Flickable {
                id: scroller
                objectName: "overviewScroll"
                width: parent.width
                height: Math.max(0, dialog.availableHeight - top.height - 8)
                implicitHeight: fullText.implicitHeight
                contentHeight: fullText.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                T.ScrollBar.vertical: FluScrollBar {}
                FluTextCopyable {
                    id: fullText
                    objectName: "overviewFullText"
                    width: scroller.width - 8
                    text: dialog.values.overview || ""
                    font: FluTextStyle.Body
                }
            }
        }
    }

    // Selectable plain text that wraps.
    component FluTextCopyable: TextEdit {
        readOnly: true
        selectByMouse: true
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        color: FluTheme.fontPrimaryColor
        selectionColor: FluTheme.primaryColor
        property int maximumLineCount: 0
        // TextEdit has no line limit: the height stops at the limit and the rest is clipped.
        height: maximumLineCount > 0 ? Math.min(implicitHeight, maximumLineCount * (font.pixelSize * 1.4)) : implicitHeight
        clip: maximumLineCount > 0
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
