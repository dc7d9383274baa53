pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// The overview of an item: its first tagline (strong), then the overview in at most `maxLines`
// lines; a click opens the whole text in ItemOverviewDialog. Below, the directors as links to their
// person pages. Empty when the item has no overview, whatever else it has.
Column {
    id: control
    objectName: "itemOverview"

    property var item
    property int maxLines: 3
    // The font of the overview and the director line (the caption style by default).
    property font textFont: FluTextStyle.Caption
    property var serverId: Router.shellServer ? Router.shellServer.serverId : undefined

    readonly property var values: ItemBlocks.blockValues(control.item)
    readonly property bool shown: values.hasOverview === true
    readonly property var directors: values.directors || []

    visible: shown
    height: shown ? implicitHeight : 0
    spacing: 0

    function openDialog() {
        const dialog = dialogComponent.createObject(T.Overlay.overlay, {item: control.item, serverId: control.serverId})
        dialog.open() // qmllint disable type
    }

    Component {
        id: dialogComponent
        ItemOverviewDialog {
            onClosed: destroy()
        }
    }

    T.AbstractButton {
        id: textArea
        objectName: "overviewArea"
        width: control.width
        implicitHeight: textColumn.implicitHeight
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        text: control.values.overview || ""
        Accessible.role: Accessible.Button
        Accessible.name: text
        onClicked: control.openDialog()

        contentItem: Column {
            id: textColumn
            spacing: 0
            FluText {
                objectName: "overviewTagline"
                visible: text !== ""
                width: parent.width
                text: control.values.tagline || ""
                textFormat: Text.PlainText
                font: FluTextStyle.BodyStrong
                wrapMode: Text.Wrap
            }
            Item {
                visible: (control.values.tagline || "") !== ""
                width: 1
                height: 8
            }
            FluText {
                objectName: "overviewText"
                width: parent.width
                text: textArea.text
                textFormat: Text.PlainText
                font: control.textFont
                wrapMode: Text.Wrap
                maximumLineCount: control.maxLines
                elide: Text.ElideRight
            }
        }
        background: FluFocusRectangle { visible: textArea.visualFocus }
    }

    Item {
        visible: control.directors.length > 0
        width: 1
        height: 4
    }

    Row {
        objectName: "directorLine"
        visible: control.directors.length > 0
        FluText {
            text: S.director + ": "
            font: control.textFont
            color: FluTheme.fontSecondaryColor
        }
        Repeater {
            model: control.directors
            delegate: Row {
                id: director
                required property nameIdEntry modelData
                required property int index
                ItemLinkText {
                    objectName: "directorLink_" + director.index
                    text: director.modelData.name
                    font.family: control.textFont.family
                    font.pixelSize: control.textFont.pixelSize
                    font.underline: true
                    color: FluTheme.fontSecondaryColor
                    onActivated: ItemBlocks.openPerson(control.serverId, director.modelData.id)
                }
                FluText {
                    visible: director.index < control.directors.length - 1
                    text: ", "
                    font: control.textFont
                    color: FluTheme.fontSecondaryColor
                }
            }
        }
    }
}
