pragma ComponentBehavior: Bound
import QtQuick
import QtQml
import ZelvoApp
import Zelvo.Fluent

// An icon button that opens a menu of tracks above it: one entry per track (the "none" entry
// first), its title and, smaller, a second line; the selected one is marked. The menu is made when
// first opened and kept: a playback whose tracks are never looked at never pays for its entries.
PlayerIconButton {
    id: button
    required property PlayerScreenModel player
    property var tracks: []
    signal chosen(int index)

    visible: tracks.length > 1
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
            objectName: button.objectName + "Menu"
            // A press outside closes the menu and does nothing else (no pause under it).
            modal: true
            dim: false

            Instantiator {
                model: button.tracks
                delegate: FluMenuItem {
                    id: entry
                    required property playerTrackEntry modelData
                    required property int index
                    objectName: button.objectName + "Entry_" + index
                    text: entry.modelData.title
                    checkable: true
                    checked: entry.modelData.selected
                    implicitHeight: Math.max(28, implicitContentHeight + topPadding + bottomPadding)
                    contentItem: Row {
                        spacing: 5
                        FluIcon {
                            width: 16
                            iconSize: 14
                            iconSource: entry.modelData.selected ? FluentIcons.CheckMark : 0
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            FluText {
                                text: entry.modelData.title
                                textFormat: Text.PlainText
                            }
                            FluText {
                                visible: text !== ""
                                text: entry.modelData.detail
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                color: FluTheme.fontSecondaryColor
                            }
                        }
                    }
                    onTriggered: button.chosen(index)
                }
                onObjectAdded: (index, object) => menu.insertItem(index, object)
                onObjectRemoved: (index, object) => menu.removeItem(object)
            }
        }
    }
}
