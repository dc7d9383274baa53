import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent
import ZelvoApp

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

    function colorOf(index) {
        return urls.availabilityAt(index) === DanmuUrlListModel.Unavailable ? FluTheme.criticalColor : FluTheme.fontPrimaryColor
    }

    body: Component {
        FluReorderableList {
            id: list
            objectName: "danmuUrlList"
            implicitHeight: 400
            model: urls
            handleColorOf: function(index) { urls.count; return dialog.colorOf(index) }
            handleText: S.danmuAPIBaseUrl
            onMoveRequested: (from, to) => urls.move(from, to)
            rowDelegate: Component {
                ColumnLayout {
                    id: entry
                    property int index: -1
                    property var rowModel
                    readonly property color tint: rowModel && rowModel.availability === DanmuUrlListModel.Unavailable
                                                  ? FluTheme.criticalColor : FluTheme.fontPrimaryColor
                    objectName: "danmuUrlEntry_" + index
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
                                text: entry.rowModel ? entry.rowModel.title : ""
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: entry.tint
                            }
                            FluText {
                                Layout.fillWidth: true
                                visible: entry.rowModel ? entry.rowModel.name !== "" : false
                                text: entry.rowModel ? entry.rowModel.url : ""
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
                        Layout.leftMargin: 0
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
