import QtQuick
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The landscape (16:9) tile of an episode, a video or a continue-watching entry: its picture with the
// played mark, the resume bar (while a position is saved), the loading bar (`isLoading`) and the
// selection border (`isSelected`); under it the series name over "S1E3 - Pilot", the name over the
// year, or one numbered line "3.Pilot" (`numberedTitle`). A click calls `tapAction` with the item when
// given, else opens the playback information page whatever the kind; a right-click opens the menu
// (remove from continue watching where offered and the server is not Jellyfin, favourite, played).
// With the keyboard focus (its row or grid gives it, Tab stops at the row) it shows the focus ring
// on its picture; Return, Enter or Space act as a click, the menu key or Shift+F10 open its menu.
Item {
    id: tile

    property var item
    property var serverId: Router.shellServer ? Router.shellServer.serverId : undefined
    property var imagePriority: ["primary", "backdrop", "thumb"]
    property bool showRemoveFromResume: false
    property bool numberedTitle: false
    // Replaces the default navigation: called with the item.
    property var tapAction: null
    property bool isSelected: false
    property bool isLoading: false
    property color placeholderColor: "transparent"
    property Component placeholder: CoverBox { fill: tile.placeholderColor }
    property Component errorView: CoverBox { fill: tile.placeholderColor; glyph: 0xE404 }

    readonly property var values: CoverTiles.episodeValues(item, numberedTitle, showRemoveFromResume, serverId)
    readonly property real pictureHeight: width * 9 / 16
    readonly property color accent: FluTheme.accentColor.normal

    // While enlarged, the tile is drawn over its neighbours.
    readonly property bool hovering: region.hovering
    z: hovering ? 1 : 0

    implicitWidth: 200
    implicitHeight: pictureHeight + caption.height + 4

    Accessible.role: Accessible.Button
    Accessible.name: values.title !== undefined ? values.title : ""
    Accessible.selected: isSelected
    Accessible.focusable: true
    Accessible.onPressAction: open()

    Keys.onReturnPressed: open()
    Keys.onEnterPressed: open()
    Keys.onSpacePressed: open()
    Keys.onMenuPressed: openMenu(width / 2, pictureHeight / 2)
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier) {
            event.accepted = true
            openMenu(width / 2, pictureHeight / 2)
        }
    }

    function open() {
        const tap = tile.tapAction
        if (tap)
            tap(tile.item)
        else
            CoverTiles.openEpisode(tile.serverId, tile.item)
    }

    function openMenu(x, y) {
        const entries = values.menuEntries || []
        if (entries.length === 0)
            return null
        const menu = menuComponent.createObject(tile, {entries: entries, item: tile.item, serverId: tile.serverId, title: tile.values.name || ""})
        menu.popup(x, y)
        return menu
    }

    Component {
        id: menuComponent
        ItemMenu { objectName: "itemMenu" }
    }

    ScaleHoverRegion {
        id: region
        anchors.fill: parent
        hoverScale: 1.06

        CoverPicture {
            id: picture
            width: tile.width
            height: tile.pictureHeight
            item: tile.item
            serverId: tile.serverId
            imagePriority: tile.imagePriority
            fitContain: tile.values.fitContain === true
            placeholder: tile.placeholder
            errorView: tile.errorView

            // The keyboard focus, on the picture's edge (a grid clips what lies beyond its tiles).
            Item {
                anchors.fill: parent
                anchors.margins: 2
                FluFocusRectangle { objectName: "coverFocusRing"; visible: tile.activeFocus; radius: 6 }
            }

            // The marks and bars are made only for the items that show them.
            Loader {
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 4
                active: tile.values.playedMark === true
                sourceComponent: FluIcon {
                    objectName: "playedMark"
                    iconSource: 0xF0BE
                    filled: true
                    iconColor: tile.accent
                }
            }
            Loader {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.bottomMargin: tile.isSelected ? 1.5 : 0
                active: tile.values.resumeProgress !== undefined && tile.values.resumeProgress >= 0
                sourceComponent: FluProgressBar {
                    objectName: "resumeBar"
                    strokeWidth: 4.5
                    progress: tile.values.resumeProgress !== undefined ? tile.values.resumeProgress : 0
                    text: tile.Accessible.name
                }
            }
            Loader {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                active: tile.isLoading
                sourceComponent: FluProgressBar {
                    objectName: "loadingBar"
                    strokeWidth: 4.5
                    indeterminate: true
                    text: tile.Accessible.name
                }
            }
            Loader {
                anchors.fill: parent
                active: tile.isSelected
                sourceComponent: Rectangle {
                    objectName: "selectionBorder"
                    radius: 8
                    color: "transparent"
                    border.width: 2
                    border.color: tile.accent
                }
            }
        }

        Column {
            id: caption
            anchors.top: picture.bottom
            anchors.topMargin: 4
            x: 8
            width: tile.width - 16
            FluText {
                objectName: "episodeTitle"
                width: parent.width
                text: tile.values.title !== undefined ? tile.values.title : ""
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                font: FluTextStyle.Body
                color: tile.numberedTitle && tile.isSelected ? FluTheme.primaryColor : FluTheme.fontPrimaryColor
            }
            FluText {
                objectName: "episodeSubtitle"
                width: parent.width
                visible: !tile.numberedTitle && text !== ""
                text: tile.values.subtitle !== undefined ? tile.values.subtitle : ""
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                font: FluTextStyle.Caption
                color: FluTheme.fontSecondaryColor
            }
        }

        MouseArea {
            objectName: "coverClickArea"
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            cursorShape: Qt.PointingHandCursor
            onClicked: (mouse) => {
                if (mouse.button === Qt.RightButton) {
                    const at = mapToItem(tile, mouse.x, mouse.y)
                    tile.openMenu(at.x, at.y)
                } else {
                    tile.open()
                }
            }
        }
    }
}
