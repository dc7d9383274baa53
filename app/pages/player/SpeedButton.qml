pragma ComponentBehavior: Bound
import QtQuick
import QtQml
import Zelvo.Fluent
import ZelvoApp

// The speed as "1.00x"; opens the speed menu above it. The menu is made when first opened and
// kept: a playback that never opens it never pays for its entries.
FluButton {
    id: button
    required property PlayerScreenModel player
    readonly property var speeds: [8, 5, 3, 2, 1.5, 1.25, 1, 0.5]

    objectName: "speedButton"
    text: player.speed.toFixed(2) + "x"
    Accessible.name: S.playbackSpeed + " " + text
    textColor: "#F8F8F8"
    normalColor: Qt.rgba(1, 1, 1, 0)
    hoverColor: Qt.rgba(1, 1, 1, 0.06)
    dividerColor: Qt.rgba(1, 1, 1, 0)
    onClicked: {
        const menu = lazyMenu.made()
        menu.popup(button, (button.width - menu.width) / 2, -menu.height - 4)
    }

    FluLazyMenu {
        id: lazyMenu
        component: menuComponent
        host: button
    }

    Component {
        id: menuComponent

        FluMenu {
            id: menu
            objectName: "speedMenu"
            // A press outside closes the menu and does nothing else (no pause under it).
            modal: true
            dim: false
            Instantiator {
                model: button.speeds
                delegate: FluMenuItem {
                    required property var modelData
                    required property int index
                    objectName: "speedEntry_" + index
                    text: modelData.toFixed(2) + "x"
                    checkable: true
                    checked: Math.abs(button.player.speed - modelData) < 0.001
                    onTriggered: button.player.setSpeed(modelData)
                }
                onObjectAdded: (index, object) => menu.insertItem(index, object)
                onObjectRemoved: (index, object) => menu.removeItem(object)
            }
        }
    }
}
