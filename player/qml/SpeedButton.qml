pragma ComponentBehavior: Bound
import QtQuick
import Zelvo.Fluent
import MpvPlayer

// The playback rate as a label; a click opens the list of rates. The label shows the actual rate, also
// one that is not in the list (a held key's speed-up).
Item {
    id: root

    // The player, handed in by the Loader that makes this control.
    required property MpvPlayer player

    readonly property bool opened: lazyMenu.opened
    // The menu is made when first opened and kept: a playback that never opens it never pays for
    // its entries and their fonts.
    FluLazyMenu {
        id: lazyMenu
        component: menuComponent
        host: root
    }

    function openMenu() {
        lazyMenu.open()
    }

    readonly property var rates: [8.0, 5.0, 3.0, 2.0, 1.5, 1.25, 1.0, 0.5]

    function formatSpeed(speed) {
        if (speed === undefined || speed === null)
            return "1.0x"
        const text = String(speed)
        return text.indexOf(".") < 0 ? text + ".0x" : text + "x"
    }

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 8

    FluText {
        id: label
        objectName: "speedLabel"
        anchors.centerIn: parent
        text: root.formatSpeed(root.player.speed)
        font.family: FluTextStyle.Body.family
        font.pixelSize: 16
        style: Text.Raised
        styleColor: "black"
    }

    MouseArea {
        objectName: "speedButton"
        anchors.fill: parent
        onClicked: root.openMenu()
        Accessible.role: Accessible.ButtonMenu
        Accessible.name: qsTr("Speed")
        Accessible.description: label.text
        Accessible.onPressAction: root.openMenu()
    }

    Component {
        id: menuComponent

        ZelvoMenu {
            id: menu
            objectName: "speedMenu"
            width: 96
            x: (root.width - width) / 2
            y: -height - 8
            modal: true
            dim: false

            Instantiator {
                model: root.rates
                delegate: ZelvoMenuItem {
                    required property real modelData
                    required property int index
                    objectName: "speedItem" + index
                    text: root.formatSpeed(modelData)
                    selected: root.player.speed === modelData
                    onTriggered: root.player.setSpeed(modelData)
                }
            }
        }
    }
}
