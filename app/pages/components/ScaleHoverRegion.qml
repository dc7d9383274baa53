import QtQuick

// Enlarges its content about the content's centre by `hoverScale` while the pointer is over it,
// back to 1 when it leaves, animating both ways in 100 ms. Clicks pass to the content.
Item {
    id: region

    default property alias content: scaled.data
    property real hoverScale: 1.06
    readonly property bool hovering: hover.hovered

    implicitWidth: scaled.childrenRect.width
    implicitHeight: scaled.childrenRect.height

    HoverHandler {
        id: hover
    }

    Item {
        id: scaled
        objectName: "scaleHoverContent"
        anchors.fill: parent
        transformOrigin: Item.Center
        scale: region.hovering ? region.hoverScale : 1
        Behavior on scale {
            NumberAnimation { duration: 100 }
        }
    }
}
