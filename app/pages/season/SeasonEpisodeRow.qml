import QtQuick
import Zelvo.Fluent
import ZelvoApp

// One episode of the season page: its picture (200 × 112.5 times the setting coverScale, rounded
// by 8) with the resume bar and the played mark over it, and beside it the numbered title (at most
// 3 lines), the running time and the overview (at most 5 lines). The row grows a little under the
// pointer; a click opens the episode's playback-information page, a right-click its played and
// favourite menu.
Item {
    id: row

    property var item
    property var serverId
    property string title
    property string runTime
    property string overview
    // 0..1, below 0 without a saved position.
    property real progress: -1
    property bool played: false

    readonly property real pictureWidth: 200 * CoverTiles.coverScale
    readonly property real pictureHeight: 112.5 * CoverTiles.coverScale

    implicitHeight: Math.max(pictureHeight, texts.implicitHeight)
    height: implicitHeight

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: row.open()

    function open() {
        Router.pushItemRoute("/playbackInfo", row.serverId, row.item)
    }

    function openMenu(x, y) {
        const entries = CoverTiles.episodeValues(row.item, false, false, row.serverId).menuEntries || []
        if (entries.length === 0)
            return null
        const menu = menuComponent.createObject(row, {entries: entries, item: row.item, serverId: row.serverId, title: row.title})
        menu.popup(x, y)
        return menu
    }

    Component {
        id: menuComponent
        ItemMenu { objectName: "itemMenu" }
    }

    ScaleHoverRegion {
        anchors.fill: parent
        hoverScale: 1.02

        CoverPicture {
            id: picture
            objectName: "episodePicture"
            width: row.pictureWidth
            height: row.pictureHeight
            item: row.item
            serverId: row.serverId
            imagePriority: ["primary", "backdrop", "thumb"]
            placeholder: CoverBox { }
            errorView: CoverBox { glyph: 0xE404 }

            FluProgressBar {
                objectName: "resumeBar"
                visible: row.progress >= 0
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                strokeWidth: 4.5
                progress: Math.max(0, row.progress)
                text: row.title
            }
            FluIcon {
                objectName: "playedMark"
                visible: row.played
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 4
                iconSource: 0xF0BE
                filled: true
                iconColor: FluTheme.accentColor.normal
            }
        }

        Column {
            id: texts
            anchors.left: picture.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            spacing: 8
            FluText {
                objectName: "episodeTitle"
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                font: FluTextStyle.BodyStrong
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 3
            }
            FluText {
                objectName: "episodeRunTime"
                width: parent.width
                text: row.runTime
                textFormat: Text.PlainText
                font: FluTextStyle.Caption
                color: FluTheme.fontSecondaryColor
            }
            FluText {
                objectName: "episodeOverview"
                width: parent.width
                visible: text !== ""
                text: row.overview
                textFormat: Text.PlainText
                font: FluTextStyle.Caption
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 5
            }
        }

        MouseArea {
            objectName: "episodeClickArea"
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            cursorShape: Qt.PointingHandCursor
            onClicked: (mouse) => {
                if (mouse.button === Qt.RightButton) {
                    const at = mapToItem(row, mouse.x, mouse.y)
                    row.openMenu(at.x, at.y)
                } else {
                    row.open()
                }
            }
        }
    }
}
