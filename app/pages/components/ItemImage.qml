import QtQuick
import ZelvoApp

// The item's picture filling the space it is given: primary, else backdrop, else thumb, requested at
// the space's size (an unbounded side without a maximum), cover fit, corners rounded by 16.
// `errorView` shows when there is no picture or it fails.
RoundedBox {
    id: control

    property var item
    property var serverId: Router.shellServer ? Router.shellServer.serverId : undefined
    property Component errorView: null
    // The space's size for the address; the item's own size by default (a list with an unbounded
    // height passes Infinity).
    property real requestWidth: width
    property real requestHeight: height
    readonly property string source: ItemBlocks.imageSource(control.serverId, control.item, control.requestWidth,
                                                            control.requestHeight)

    radius: 16

    ZelvoImage {
        objectName: "itemImage"
        anchors.fill: parent
        source: control.source
        fillMode: Image.PreserveAspectCrop
        errorView: control.errorView
    }
}
