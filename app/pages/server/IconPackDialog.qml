import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// "Set Icon": the custom icons and the icon packs the user added, one tab each ("Custom Icons"
// first). A click on an icon closes the dialog with its address (`finished(url)`); "Restore Default
// Icon" in the title's menu closes it with an empty text; any other close gives null. The title's
// menu also adds an icon or a pack; a right click on a tab refreshes or deletes it, on an icon
// deletes that icon.
ServerDialogFrame {
    id: dialog
    objectName: "iconPackDialog"

    signal finished(var url)
    property var _result: null
    property var addDialog: null

    title: S.setIcon
    showCancel: false
    dialogWidth: 800
    bodyHeight: Math.min(560, (parent ? parent.height : 700) - 140)
    childOpen: addDialog !== null || moreMenu.visible || tabMenu.visible || iconMenu.visible

    titleExtra: Component {
        Item {
            implicitHeight: 32
            FluIconButton {
                id: moreButton
                objectName: "iconMoreButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                iconSource: 0xE5D4   // more_vert
                iconSize: 24
                // Named by what it opens (adding an icon, restoring the default one), not by the
                // dialog's title. No message key names it; like the other small buttons without
                // one, it stays in English.
                text: qsTr("More options")
                onClicked: moreMenu.popup(moreButton, 0, moreButton.height)
            }
        }
    }

    // Held in a property: the frame's default property is typed for items, not holders.
    readonly property IconPackCubit packsHolder: IconPackCubit {
        id: packs
        onRefreshed: (ok) => { if (ok && dialog.opened) ToastBar.toast(S.refreshSuccess, false, "") }
    }
    Component.onCompleted: packs.load()
    onClosed: dialog.finished(dialog._result)

    function choose(url) {
        dialog._result = url
        dialog.close()
    }

    Component { id: addComponent; IconPackAddDialog {} }
    function openAdd() {
        if (dialog.addDialog)
            return
        const add = addComponent.createObject(dialog.contentItem, { cubit: packs })
        add.closed.connect(() => {
            if (dialog.addDialog === add)
                dialog.addDialog = null
            add.destroy()
            dialog.contentItem.forceActiveFocus()
        })
        dialog.addDialog = add
        add.open()
    }

    FluMenu {
        id: moreMenu
        objectName: "iconMoreMenu"
        FluMenuItem {
            objectName: "addIconEntry"
            text: S.addIcon
            iconSource: 0xE145
            height: 28
            onTriggered: dialog.openAdd()
        }
        FluMenuItem {
            objectName: "restoreDefaultIconEntry"
            text: S.restoreDefaultIcon
            iconSource: 0xE8B3
            height: 28
            onTriggered: dialog.choose("")
        }
    }
    FluMenu {
        id: tabMenu
        objectName: "iconTabMenu"
        property int tab: -1
        readonly property bool packTab: !packs.tab(tab).custom
        FluMenuItem {
            objectName: "refreshIconPackEntry"
            visible: tabMenu.packTab
            height: visible ? implicitHeight : 0
            text: S.refreshIconPack
            iconSource: 0xE5D5
            onTriggered: packs.refreshTab(tabMenu.tab)
        }
        FluMenuItem {
            objectName: "deleteTabEntry"
            text: S["delete"]
            iconSource: 0xE92E
            onTriggered: packs.deleteTab(tabMenu.tab)
        }
    }
    FluMenu {
        id: iconMenu
        objectName: "iconMenu"
        property int icon: -1
        FluMenuItem {
            objectName: "deleteIconEntry"
            text: S["delete"]
            iconSource: 0xE92E
            onTriggered: packs.deleteIcon(packs.selectedTab, iconMenu.icon)
        }
    }

    Item {
        anchors.fill: parent

        ZelvoEmpty {
            objectName: "iconPackEmpty"
            visible: packs.empty
            anchors.fill: parent
            text: S.iconPackEmptyHint
        }

        ColumnLayout {
            visible: !packs.empty
            anchors.fill: parent
            spacing: 0

            FluTabRow {
                id: tabs
                objectName: "iconTabs"
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                model: packs.tabs
                currentIndex: packs.selectedTab
                onTabClicked: (index) => packs.selectedTab = index
                Accessible.name: S.setIcon
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.RightButton
                    onClicked: (mouse) => {
                        for (let i = 0; i < tabs.count; ++i) {
                            const tab = tabs.tabAt(i)
                            const p = tab ? tab.mapFromItem(tabs, mouse.x, mouse.y) : null
                            if (tab && p.x >= 0 && p.x < tab.width && p.y >= 0 && p.y < tab.height) {
                                tabMenu.tab = i
                                tabMenu.popup(tab, 0, tab.height)
                                return
                            }
                        }
                    }
                }
            }

            readonly property var current: packs.tabs.length > 0 ? packs.tab(packs.selectedTab) : ({ custom: true, icons: [] })

            FluText {
                objectName: "iconPackDescription"
                visible: !parent.current.custom && text !== ""
                Layout.fillWidth: true
                Layout.margins: 16
                textFormat: Text.PlainText
                text: parent.current.description || ""
                wrapMode: Text.Wrap
                color: FluTheme.fontSecondaryColor
            }

            GridView {
                id: grid
                objectName: "iconGrid"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: parent.current.custom ? 16 : 0
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                readonly property bool custom: parent.current.custom
                readonly property int columns: Math.max(1, Math.floor((width + 24) / (64 + 24)))
                readonly property real tile: Math.min(64, (width + 24) / columns - 24)
                cellWidth: width / columns
                cellHeight: custom ? tile + 24 : tile + 4 + 56
                model: parent.current.icons
                T.ScrollBar.vertical: FluScrollBar {}
                FluWheelScroller { anchors.fill: parent; flickable: grid }

                delegate: Item {
                    id: tile
                    required property int index
                    required property iconPackIcon modelData
                    objectName: "iconTile_" + index
                    width: grid.cellWidth
                    height: grid.cellHeight
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.name !== "" ? modelData.name : modelData.url
                    Accessible.onPressAction: dialog.choose(modelData.url)

                    ZelvoImage {
                        id: picture
                        width: grid.tile
                        height: grid.tile
                        anchors.horizontalCenter: parent.horizontalCenter
                        source: tile.modelData.url !== "" ? "image://zelvo/" + encodeURIComponent(tile.modelData.url) : ""
                        fillMode: Image.PreserveAspectFit
                        layer.enabled: true
                        layer.effect: FluRoundedTexture { radius: 8 }
                    }
                    FluText {
                        visible: !grid.custom
                        anchors.top: picture.bottom
                        anchors.topMargin: 4
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        textFormat: Text.PlainText
                        text: tile.modelData.name
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        font: FluTextStyle.Caption
                    }
                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        cursorShape: Qt.PointingHandCursor
                        onClicked: (mouse) => {
                            if (mouse.button === Qt.RightButton) {
                                iconMenu.icon = tile.index
                                iconMenu.popup(tile, mouse.x, mouse.y)
                            } else {
                                dialog.choose(tile.modelData.url)
                            }
                        }
                    }
                }
            }
        }
    }
}
