import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The danmaku service addresses in their order of priority: drag (handle or long press) to reorder,
// edit, delete, add; each row checked for availability, unavailable rows drawn in the critical
// colour.
SettingsDialog {
    id: dialog
    objectName: "danmuUrlsDialog"
    title: S.danmuAPIBaseUrl
    maxWidth: 480
    buttonFlags: FluContentDialogType.PositiveButton
    positiveText: S.addDanmuBaseUrl
    covered: entryDialog.visible || deleteDialog.visible
    onOpened: urls.checkAll()
    // The add button keeps this dialog open.
    Component.onCompleted: dialog["onPositiveClickListener"] = function() { entryDialog.openFor(-1) }

    DanmuUrlListModel { id: urls }

    body: Component {
        FluReorderList {
            id: list
            objectName: "danmuUrlList"
            implicitHeight: 400
            clip: true
            model: urls
            T.ScrollBar.vertical: FluScrollBar {}
            add: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: FluTheme.animationEnabled ? 167 : 0 } }
            remove: Transition { NumberAnimation { property: "opacity"; to: 0; duration: FluTheme.animationEnabled ? 167 : 0 } }
            onMoveRequested: (from, to) => urls.move(from, to)

            delegate: Item {
                id: entry
                required property int index
                required property var model
                readonly property bool unavailable: model.availability === DanmuUrlListModel.Unavailable
                readonly property color tint: unavailable ? FluTheme.criticalColor : FluTheme.fontPrimaryColor
                objectName: "danmuUrlEntry_" + index
                width: ListView.view ? ListView.view.width : 0
                height: Math.max(40, content.implicitHeight)

                Rectangle {
                    anchors.fill: parent
                    radius: 4
                    color: list.dragIndex === entry.index ? FluTheme.itemCheckColor : "transparent"
                }
                // A long press anywhere on the row picks it up too; it lies under the row's buttons.
                FluDragHandle {
                    anchors.fill: parent
                    hold: true
                    targetList: list
                    targetRow: entry
                    index: entry.index
                }
                FluDragHandle {
                    objectName: "reorderHandle"
                    width: 40
                    height: parent.height
                    targetList: list
                    targetRow: entry
                    index: entry.index
                    color: entry.unavailable ? FluTheme.criticalColor : FluTheme.fontSecondaryColor
                    text: S.danmuAPIBaseUrl
                }
                ColumnLayout {
                    id: content
                    x: 40
                    width: parent.width - 40
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 0
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        Layout.bottomMargin: 6
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            FluText {
                                objectName: "danmuUrlTitle"
                                Layout.fillWidth: true
                                text: entry.model.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: entry.tint
                            }
                            FluText {
                                Layout.fillWidth: true
                                visible: entry.model.name !== ""
                                text: entry.model.url
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font: FluTextStyle.Caption
                                color: entry.tint
                            }
                        }
                        FluIconButton {
                            objectName: "danmuUrlEdit_" + entry.index
                            iconSource: 0xF097
                            iconColor: entry.tint
                            text: S.editDanmuBaseUrl
                            onClicked: entryDialog.openFor(entry.index)
                        }
                        FluIconButton {
                            objectName: "danmuUrlDelete_" + entry.index
                            Layout.leftMargin: 4
                            iconSource: 0xE92E
                            iconColor: entry.tint
                            text: S.deleteDanmuBaseUrl
                            onClicked: deleteDialog.openFor(entry.index)
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: FluTheme.dividerColor
                    }
                }
            }
        }
    }

    // Add (row -1) or edit.
    SettingsDialog {
        id: entryDialog
        objectName: "danmuUrlEntryDialog"
        property int row: -1
        property string initialName: ""
        property string initialUrl: ""
        function openFor(index) {
            row = index
            initialName = index >= 0 ? urls.nameAt(index) : ""
            initialUrl = index >= 0 ? urls.urlAt(index) : ""
            title = index >= 0 ? S.editDanmuBaseUrl : S.addDanmuBaseUrl
            open()
        }
        Component.onCompleted: entryDialog["onPositiveClickListener"] = function() {
            const form = bodyItem
            const error = urls.urlError(form.url)
            form.error = error
            if (error !== "")
                return
            if (row >= 0)
                urls.edit(row, form.name, form.url)
            else
                urls.add(form.name, form.url)
            close()
        }
        body: Component {
            ColumnLayout {
                readonly property Item focusTarget: urlBox
                readonly property alias name: nameBox.text
                readonly property alias url: urlBox.text
                property alias error: errorLine.text
                spacing: 16
                FluTextBox {
                    id: nameBox
                    objectName: "danmuUrlName"
                    Layout.fillWidth: true
                    placeholderText: S.name
                    maximumLength: 50
                    text: entryDialog.initialName
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    FluTextBox {
                        id: urlBox
                        objectName: "danmuUrlAddress"
                        Layout.fillWidth: true
                        placeholderText: S.serverAddress
                        maximumLength: 200
                        text: entryDialog.initialUrl
                    }
                    FluFieldError { id: errorLine; objectName: "danmuUrlError"; Layout.fillWidth: true }
                }
            }
        }
    }
    SettingsDialog {
        id: deleteDialog
        objectName: "danmuUrlDeleteDialog"
        property int row: -1
        title: S.deleteDanmuBaseUrl
        dismiss: SettingsDialog.Dismiss.ButtonsOnly
        function openFor(index) {
            row = index
            message = S.deleteDanmuBaseUrlConfirm(urls.titleAt(index))
            open()
        }
        onPositiveClicked: urls.remove(row)
    }
}
