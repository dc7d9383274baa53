import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The bar above a list: the sort menu, the shuffle button (all-items tab) and the total.
Item {
    id: bar

    property ViewListHolder holder: null
    property bool canShuffle: false
    signal shuffleRequested()

    implicitHeight: 48

    FluButton {
        id: sortButton
        objectName: "sortButton"
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        visible: bar.holder !== null && bar.holder.showSort
        readonly property int current: bar.holder ? bar.holder.sortMenu.indexOf(bar.holder.sortBy) : -1
        text: (current >= 0 ? bar.holder.sortMenuLabels[current] : "")
              + (bar.holder && bar.holder.sortOrder === "ascending" ? "  \u2191" : "  \u2193")
        Accessible.name: text
        onClicked: sortMenu.open()
        FluMenu {
            id: sortMenu
            y: sortButton.height
            Repeater {
                model: bar.holder ? bar.holder.sortMenuLabels : []
                delegate: FluMenuItem {
                    required property int index
                    required property string modelData
                    objectName: "sortKey_" + bar.holder.sortMenu[index]
                    text: modelData
                    checkable: true
                    checked: bar.holder.sortMenu[index] === bar.holder.sortBy
                    onTriggered: bar.holder.pickSortKey(bar.holder.sortMenu[index])
                }
            }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        FluIconButton {
            objectName: "shuffleButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: bar.canShuffle
            iconSource: 0xE043   // shuffle
            iconSize: 24
            text: S.random
            onClicked: bar.shuffleRequested()
        }
        FluText {
            objectName: "totalText"
            anchors.verticalCenter: parent.verticalCenter
            text: (bar.holder ? bar.holder.controller.total : 0) + " " + S.items
        }
    }
}
