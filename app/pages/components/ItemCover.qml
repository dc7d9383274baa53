import QtQuick
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The poster tile of one server item: its picture (`width` wide, `width` / `aspectRatio` high) with
// the badges over it (folder mark, played mark or unplayed-count pie, rating, quality tags), the
// title under it (`maxLines` lines) and, with `showYear`, the year line. It grows by 1.06 while the
// pointer is over it; a click opens the item's page by its kind, a right-click opens the kind's menu.
// With the keyboard focus (its row or grid gives it, Tab stops at the row) it shows the focus ring
// on its picture; Return, Enter or Space open it, the menu key or Shift+F10 open its menu.
// Every value shown comes from CoverTiles.posterValues, recomputed when the item or a setting changes.
Item {
    id: tile

    // The item (the model's "item" role or its JSON object form).
    property var item
    property var serverId: Router.shellServer ? Router.shellServer.serverId : undefined
    property real aspectRatio: 2 / 3
    property var imagePriority: ["primary", "backdrop", "thumb"]
    property int maxLines: 2
    property bool showYear: false
    property color placeholderColor: "transparent"
    property Component placeholder: CoverBox { fill: tile.placeholderColor }
    property Component errorView: CoverBox {
        fill: tile.placeholderColor
        glyph: tile.values.personGlyph ? 0xF0D3 : 0xE404
    }

    // A change of the item or of a setting rebuilds the tile at once.
    readonly property var values: CoverTiles.posterValues(tile.item, CoverTiles.showCoverRating,
                                                          CoverTiles.hideCoverUnplayedCount)
    readonly property string name: values.name !== undefined ? values.name : ""
    readonly property real pictureHeight: aspectRatio > 0 ? width / aspectRatio : width
    readonly property color accent: FluTheme.accentColor.normal

    // While enlarged, the tile is drawn over its neighbours.
    readonly property bool hovering: region.hovering
    z: hovering ? 1 : 0

    implicitWidth: 144
    implicitHeight: pictureHeight + caption.height

    Accessible.role: Accessible.Button
    Accessible.name: name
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
        CoverTiles.openPoster(tile.serverId, tile.item)
    }

    function openMenu(x, y) {
        const entries = values.menuEntries || []
        if (entries.length === 0)
            return null
        const menu = menuComponent.createObject(tile, {entries: entries, item: tile.item, serverId: tile.serverId, title: tile.name})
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

            // The badges are made only for the items that show them.
            Loader {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 4
                active: tile.values.folderMark === true
                sourceComponent: FluIcon {
                    objectName: "folderMark"
                    iconSource: 0xE2C7
                    iconSize: 24
                    iconColor: "#FFFFFF"
                }
            }
            Loader {
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 4
                active: tile.values.playedMark === 1
                sourceComponent: FluIcon {
                    objectName: "playedMark"
                    width: 24
                    height: 24
                    iconSource: 0xF0BE
                    filled: true
                    iconSize: 24
                    iconColor: tile.accent
                }
            }
            Loader {
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 6
                active: tile.values.playedMark === 2
                sourceComponent: UnplayedCountBadge {
                    objectName: "unplayedCount"
                    count: tile.values.unplayedCount !== undefined ? tile.values.unplayedCount : 0
                    fraction: tile.values.watchedFraction !== undefined ? tile.values.watchedFraction : 0
                }
            }
            // The rating box: only its top-left corner is rounded.
            Loader {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                active: tile.values.rating !== undefined && tile.values.rating !== ""
                sourceComponent: Item {
                    objectName: "ratingBadge"
                    width: 24
                    height: 24
                    clip: true
                    Rectangle {
                        width: 32
                        height: 32
                        radius: 8
                        color: FluTheme.accentColor.light
                    }
                    Text {
                        objectName: "ratingText"
                        anchors.fill: parent
                        anchors.margins: 2
                        text: tile.values.rating !== undefined ? tile.values.rating : ""
                        textFormat: Text.PlainText
                        color: "#000000"
                        font.pixelSize: 12
                        font.bold: true
                        minimumPixelSize: 6
                        fontSizeMode: Text.Fit
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
            Loader {
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.margins: 4
                active: (tile.values.qualityTags || []).length > 0
                sourceComponent: Column {
                    objectName: "qualityTags"
                    spacing: 4
                    Repeater {
                        model: tile.values.qualityTags || []
                        delegate: QualityTag { required property string modelData; text: modelData }
                    }
                }
            }
        }

        Column {
            id: caption
            objectName: "coverCaption"
            anchors.top: picture.bottom
            anchors.topMargin: 4
            x: 8
            width: tile.width - 16
            FluText {
                objectName: "coverTitle"
                width: parent.width
                text: tile.name
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: tile.maxLines
                elide: Text.ElideRight
                font: FluTextStyle.Body
            }
            FluText {
                objectName: "coverYear"
                width: parent.width
                visible: tile.showYear && tile.values.yearLine !== undefined && tile.values.yearLine !== ""
                // Hidden, the line holds no text: a grid without years would lay out each new
                // item's year for nothing.
                text: tile.showYear && tile.values.yearLine !== undefined ? tile.values.yearLine : ""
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
                }
                else
                    tile.open()
            }
        }
    }
}
