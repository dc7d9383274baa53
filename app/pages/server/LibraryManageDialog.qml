pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent
import ZelvoApp

// A server's libraries in the user's order, each marked visible (an eye) or hidden (a crossed-out
// eye). A click toggles the mark; a row is moved by its handle at once or by holding it 500 ms;
// Restore Default empties the order and the hidden set. Order and marks follow the stored server at
// once. No close button: Escape or a press beside the dialog closes it.
ServerDialogFrame {
    id: dialog
    objectName: "libraryManageDialog"

    property var serverId: null
    readonly property LibraryManageCubit cubit: holder.cubit

    title: S.library
    showCancel: false
    confirmText: S.restoreDefault
    dialogWidth: 400

    LibraryManageHolder { id: holder; serverId: dialog.serverId !== null ? dialog.serverId : -1 }
    Component.onCompleted: if (cubit) cubit.load()
    onConfirmed: if (cubit) cubit.restoreDefault()

    Item {
        width: parent.width
        height: dialog.cubit && dialog.cubit.loading ? 160 : (libraries.count === 0 ? 200 : Math.min(libraries.count * 40, 420))

        ZelvoLoading {
            objectName: "libraryLoading"
            visible: dialog.cubit !== null && dialog.cubit.loading
            anchors.fill: parent
        }
        ZelvoEmpty {
            objectName: "libraryEmpty"
            visible: dialog.cubit !== null && !dialog.cubit.loading && libraries.count === 0
            anchors.fill: parent
        }
        FluReorderList {
            id: libraries
            objectName: "libraryList"
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            visible: dialog.cubit !== null && !dialog.cubit.loading
            clip: true
            // A count, not the rows: the delegates stay while their data changes, so a change that
        // arrives during a press does not take the row away under the pointer.
        model: dialog.cubit ? dialog.cubit.rows.length : 0
            onMoveRequested: (from, to) => dialog.cubit.moveLibrary(from, to)
            Accessible.role: Accessible.List
            Accessible.name: S.library

            delegate: Item {
                id: row
                required property int index
                readonly property var modelData: dialog.cubit && index < dialog.cubit.rows.length ? dialog.cubit.rows[index] : ({})
                objectName: "libraryRow_" + modelData.id
                width: ListView.view.width
                height: 40

                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 2
                    radius: 4
                    color: hold.pressed ? FluTheme.itemPressColor : (hold.containsMouse ? FluTheme.itemHoverColor : FluTheme.itemNormalColor)
                }
                FluDragHandle {
                    id: hold
                    anchors.fill: parent
                    hold: true
                    hoverEnabled: true
                    targetList: libraries
                    targetRow: row
                    index: row.index
                    onTapped: dialog.cubit.toggleVisible(row.modelData.id)
                }
                Accessible.role: Accessible.Button
                Accessible.name: row.modelData.name
                Accessible.checkable: true
                Accessible.checked: !row.modelData.hidden
                Accessible.onPressAction: dialog.cubit.toggleVisible(row.modelData.id)

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 4
                    spacing: 10
                    FluIcon {
                        objectName: row.modelData.hidden ? "hiddenMark" : "visibleMark"
                        iconSource: row.modelData.hidden ? 0xE8F5 : 0xE8F4   // visibility_off / visibility
                        iconSize: 18
                        iconColor: row.modelData.hidden ? FluTheme.fontTertiaryColor : FluTheme.fontPrimaryColor
                    }
                    FluText {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: row.modelData.name
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: row.modelData.hidden ? FluTheme.fontTertiaryColor : FluTheme.fontPrimaryColor
                    }
                    FluDragHandle {
                        objectName: "libraryHandle_" + row.modelData.id
                        Layout.preferredHeight: 32
                        targetList: libraries
                        targetRow: row
                        index: row.index
                    }
                }
            }
        }
    }
}
