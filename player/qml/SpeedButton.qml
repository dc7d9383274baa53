import QtQuick
import QtQuick.Controls
import Zelvo.Fluent

// Part of the controls that the main window (Main.qml) makes by address through Loaders: it reads
// the window's `player` and `mainWindow` through the Loaders' scope, which no type describes, so
// names of that scope are not checked.
// qmllint disable unqualified

// The playback rate as a label; a click opens the list of rates. The label shows the actual rate, also
// one that is not in the list (a held key's speed-up).
Item {
    id: root

    readonly property bool opened: menu.opened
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
        text: root.formatSpeed(player.speed)
        font.family: FluTextStyle.Body.family
        font.pixelSize: 16
        style: Text.Raised
        styleColor: "black"
    }

    MouseArea {
        anchors.fill: parent
        onClicked: menu.open()
    }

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
                selected: player.speed === modelData
                onTriggered: player.setSpeed(modelData)
            }
        }
    }
}
