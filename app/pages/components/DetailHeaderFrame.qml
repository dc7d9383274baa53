import QtQuick
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The header of the detail pages (playback information, season, series): the item's backdrop
// (Backdrop, else Thumb, else Primary) scaled to cover the frame under a fade (opaque down to 288
// pixels, then fading out to the bottom edge), its logo 24 from the top and left edges (at most
// 256 × 256), and at the bottom, 24 in from the sides, the page's content (the children: the action
// row, titles, facts, overview) beside an optional right column (`rightColumn`), the two
// bottom-aligned with 24 between them. Its height is W × 9 / 16 clamped to 400 .. max(400, 0.7 × H)
// (W its width, H the window's height); without an item it takes no room at all.
//
// The playback-information page asks the picture at most W wide (`limitWidth`) and shows a 16:9
// placeholder (the card colour with an image mark) while it loads or when the item has none.
Item {
    id: frame

    // The page item (an Item or its JSON object form; null while the page has nothing to show) and
    // the page's server.
    property var item: null
    property var serverId: Router.shellServer ? Router.shellServer.serverId : undefined
    // The playback-information page's picture: at most the frame's width, with a placeholder.
    property bool limitWidth: false
    // The window height the height rule reads (the frame's window by default).
    property real windowHeight: Window.window ? Window.window.height : 0
    // The page's content, put at the bottom-left.
    default property alias content: contentColumn.data
    property alias contentSpacing: contentColumn.spacing
    // An optional right column (its items), as wide as `rightColumnWidth`.
    property alias rightColumn: rightSlot.data
    property real rightColumnWidth: 0
    // The names of the pictures (pages keep their own names for tests and tools).
    property string backdropName: "backdrop"
    property string logoName: "logo"

    readonly property bool hasItem: item !== null && item !== undefined && DetailFrame.userState(item).hasItem
    readonly property real contentWidth: contentColumn.width
    readonly property bool rightColumnShown: rightSlot.visibleChildren.length > 0 && rightColumnWidth > 0

    implicitHeight: hasItem ? DetailFrame.headerHeight(width, windowHeight) : 0
    height: implicitHeight
    visible: hasItem
    clip: true

    ZelvoImage {
        id: backdrop
        objectName: frame.backdropName
        anchors.fill: parent
        source: frame.hasItem ? DetailFrame.backdropSource(frame.serverId, frame.item, frame.limitWidth ? frame.width : 0) : ""
        fillMode: Image.PreserveAspectCrop
        placeholder: frame.limitWidth ? placeholderBox : null
        errorView: frame.limitWidth ? placeholderBox : null
        // Opaque down to the fade's start, then fading out to the bottom edge (the software renderer
        // shows the picture unfaded).
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: FluRoundedTexture { fadeStart: DetailFrame.fadeStop(frame.height) }
    }
    // While the picture loads, or when there is none: a 16:9 box of the card colour with an image mark.
    Component {
        id: placeholderBox
        Item {
            Rectangle {
                objectName: "backdropPlaceholder"
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width
                height: Math.min(parent.height, parent.width * 9 / 16)
                color: FluTheme.dark ? Qt.rgba(1, 1, 1, 0.04) : Qt.rgba(0, 0, 0, 0.03)
                FluIcon {
                    anchors.centerIn: parent
                    iconSource: 0xE3F4
                    iconSize: 80
                    iconColor: FluTheme.fontTertiaryColor
                }
            }
        }
    }
    ZelvoImage {
        objectName: frame.logoName
        x: 24
        y: 24
        width: 256
        height: 256
        visible: source !== ""
        source: frame.hasItem ? DetailFrame.logoSource(frame.serverId, frame.item) : ""
        fillMode: Image.PreserveAspectFit
        horizontalAlignment: Image.AlignLeft
        verticalAlignment: Image.AlignTop
        fade: false
    }

    Item {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.bottomMargin: 24

        Column {
            id: contentColumn
            objectName: "detailHeaderContent"
            anchors.left: parent.left
            anchors.right: frame.rightColumnShown ? rightSlot.left : parent.right
            anchors.rightMargin: frame.rightColumnShown ? 24 : 0
            anchors.bottom: parent.bottom
            spacing: 0
        }
        Item {
            id: rightSlot
            objectName: "detailHeaderRight"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: frame.rightColumnWidth
            height: childrenRect.height
        }
    }
}
