import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The addresses of one server: Failover, the main address and the alternative addresses, each
// with a radio mark following the stored choice. A click chooses the address (row 0: failover);
// rows from 1 on can be edited, rows from 2 on deleted and moved (handle, or a 500 ms hold). Every
// address is measured when the dialog opens and after an address was added or edited; one that
// does not answer is drawn in the critical colour. No close button: Escape or a press beside it.
ServerDialogFrame {
    id: dialog
    objectName: "serverRoutingDialog"

    property var serverId: null
    readonly property ServerRoutingCubit cubit: holder.cubit
    readonly property color criticalColor: FluTheme.dark ? "#FF99A4" : "#C42B1C"

    title: S.serverRouting
    showCancel: false
    confirmText: S.addServerRouting
    dialogWidth: 480
    bodyHeight: 400
    childOpen: editDialog !== null || deleteConfirm.visible

    titleExtra: Component {
        Item {
            implicitHeight: 20
            FluProgressRing {
                objectName: "routingMeasuring"
                visible: dialog.cubit !== null && dialog.cubit.measuring
                width: 20
                height: 20
                strokeWidth: 3
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    ServerRoutingHolder { id: holder; serverId: dialog.serverId !== null ? dialog.serverId : -1 }
    Component.onCompleted: if (cubit) cubit.startPing()
    onConfirmed: dialog.editRouting(null)

    Connections {
        target: dialog.cubit // qmllint disable type
        function onRoutingSaved() {
            if (!dialog.editDialog)
                return
            dialog.editDialog.saved = true
            dialog.editDialog.close()
        }
    }

    // The add/edit dialog while it is open.
    property var editDialog: null
    Component { id: editComponent; UpdateOrInsertServerRoutingDialog {} }

    function editRouting(row) {
        if (dialog.editDialog)
            return
        const edit = editComponent.createObject(dialog.contentItem, {
            adding: row === null,
            routingId: row ? row.id : "",
            routingName: row ? row.name : "",
            routingUrl: row ? row.url : ""
        })
        edit.saving = Qt.binding(() => dialog.cubit !== null && dialog.cubit.saving)
        edit.submitted.connect((id, name, url) => { if (dialog.cubit) dialog.cubit.submitRouting(edit.adding, id, name, url) })
        edit.closed.connect(() => {
            if (dialog.editDialog === edit)
                dialog.editDialog = null
            edit.destroy()
            dialog.contentItem.forceActiveFocus()
        })
        dialog.editDialog = edit
        edit.open()
    }

    FluContentDialog {
        id: deleteConfirm
        objectName: "routingDeleteConfirm"
        property int row: -1
        title: S.deleteServerRouting
        negativeText: S.cancel
        positiveText: S.confirm
        onPositiveClicked: if (dialog.cubit) dialog.cubit.deleteRow(row)
    }

    FluReorderList {
        id: routes
        objectName: "routingList"
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        clip: true
        lockedCount: 2
        // A count, not the rows: the delegates stay while their data changes, so a change that
        // arrives during a press does not take the row away under the pointer.
        model: dialog.cubit ? dialog.cubit.rows.length : 0
        onMoveRequested: (from, to) => dialog.cubit.moveRow(from, to)
        Accessible.role: Accessible.List
        Accessible.name: S.serverRouting

        delegate: Item {
            id: row
            required property int index
            readonly property var modelData: dialog.cubit && index < dialog.cubit.rows.length ? dialog.cubit.rows[index] : ({})
            objectName: "routingRow_" + index
            width: ListView.view.width
            height: Math.max(48, texts.implicitHeight + 16)

            readonly property color titleColor: modelData.failed ? dialog.criticalColor : FluTheme.fontPrimaryColor
            readonly property color subtitleColor: modelData.failed ? dialog.criticalColor : FluTheme.fontSecondaryColor

            Accessible.role: Accessible.RadioButton
            Accessible.name: modelData.title
            Accessible.checkable: true
            Accessible.checked: modelData.checked
            Accessible.onPressAction: dialog.cubit.selectRow(index)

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
                targetList: routes
                targetRow: row
                index: row.index
                onTapped: dialog.cubit.selectRow(row.index)
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 4
                spacing: 8
                FluRadioButton {
                    objectName: "routingMark_" + row.index
                    checked: row.modelData.checked
                    focusPolicy: Qt.NoFocus
                    text: ""
                    Accessible.name: row.modelData.title
                    onClicked: { checked = Qt.binding(() => row.modelData.checked); dialog.cubit.selectRow(row.index) }
                }
                ColumnLayout {
                    id: texts
                    Layout.fillWidth: true
                    spacing: 2
                    FluText {
                        objectName: "routingTitle"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: row.modelData.title
                        font: FluTextStyle.BodyStrong
                        elide: Text.ElideRight
                        color: row.titleColor
                    }
                    FluText {
                        objectName: "routingSubtitle"
                        visible: row.modelData.subtitle !== ""
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: row.modelData.subtitle
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                        maximumLineCount: 3
                        elide: Text.ElideRight
                        font: FluTextStyle.Caption
                        color: row.subtitleColor
                    }
                }
                FluIconButton {
                    objectName: "routingEdit_" + row.index
                    visible: row.modelData.editable
                    iconSource: 0xE3C9   // edit
                    iconSize: 16
                    text: S.edit
                    onClicked: dialog.editRouting(row.modelData)
                }
                FluIconButton {
                    objectName: "routingDelete_" + row.index
                    visible: row.modelData.movable
                    iconSource: 0xE872   // delete
                    iconSize: 16
                    text: S["delete"]
                    onClicked: {
                        deleteConfirm.row = row.index
                        deleteConfirm.message = S.deleteServerConfirm(row.modelData.title)
                        deleteConfirm.open()
                    }
                }
                Item {
                    Layout.preferredWidth: 24
                    Layout.preferredHeight: 32
                    FluDragHandle {
                        objectName: "routingHandle_" + row.index
                        anchors.fill: parent
                        visible: row.modelData.movable
                        targetList: routes
                        targetRow: row
                        index: row.index
                    }
                }
            }
        }
    }
}
