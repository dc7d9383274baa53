pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent

// Host of short messages (success, information, warning, error) stacked at the top centre of the item
// it fills (at the bottom centre with `alignBottom`, `layoutY` then counted from the bottom), each
// removed after its duration in milliseconds (default 1500; 0 keeps it until closed). A message that
// stays shows a close button; `closable` gives timed messages one too.
// A message is a few lines: its text is drawn on at most `maxLines` lines, the last one ending in
// an ellipsis when it goes on. A message cut so (or given with a `whole` text longer than the one
// shown) has a copy button, which puts the whole text on the clipboard.
Item {
    id: control

    property int layoutY: 75
    property int maxWidth: 600
    property int maxLines: 4
    property bool alignBottom: false
    property bool closable: false
    property string closeText: qsTr("Close")
    property string copyText: qsTr("Copy")

    function showSuccess(text, duration, moremsg, whole) { return _show("success", text, duration, moremsg, whole) }
    function showInfo(text, duration, moremsg, whole) { return _show("info", text, duration, moremsg, whole) }
    function showWarning(text, duration, moremsg, whole) { return _show("warning", text, duration, moremsg, whole) }
    function showError(text, duration, moremsg, whole) { return _show("error", text, duration, moremsg, whole) }
    function clearAllInfo() { messages.clear() }

    property int _nextId: 0
    function _show(type, text, duration, moremsg, whole) {
        const id = ++_nextId
        const shown = String(text === undefined ? "" : text)
        messages.append({ "messageId": id, "type": type, "text": shown,
                          "moremsg": String(moremsg === undefined ? "" : moremsg),
                          "whole": whole === undefined || whole === "" ? shown : String(whole),
                          "duration": duration === undefined ? 1500 : duration })
        return id
    }
    // The clipboard, through the one item of Qt Quick that reaches it.
    function _copy(text) {
        clipboard.text = text
        clipboard.selectAll()
        clipboard.copy()
        clipboard.text = ""
    }
    TextEdit {
        id: clipboard
        visible: false
        textFormat: TextEdit.PlainText
    }
    function _remove(id) {
        for (let i = 0; i < messages.count; ++i) {
            if (messages.get(i).messageId === id) {
                messages.remove(i)
                return
            }
        }
    }
    readonly property int count: messages.count

    ListModel { id: messages }

    Column {
        id: column
        y: control.alignBottom ? control.height - height - control.layoutY : control.layoutY
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 10

        Repeater {
            model: messages
            delegate: Rectangle {
                id: bar
                required property int messageId
                required property string type
                required property string text
                required property string moremsg
                required property string whole
                required property int duration

                width: Math.min(control.maxWidth, Math.max(200, row.implicitWidth + 32))
                height: Math.max(48, row.implicitHeight + 24)
                radius: 4
                border.width: 1
                color: {
                    if (FluTheme.dark) {
                        switch (type) {
                        case "success": return Qt.rgba(57 / 255, 61 / 255, 27 / 255, 1)
                        case "warning": return Qt.rgba(67 / 255, 53 / 255, 25 / 255, 1)
                        case "error": return Qt.rgba(68 / 255, 39 / 255, 38 / 255, 1)
                        default: return Qt.rgba(39 / 255, 39 / 255, 39 / 255, 1)
                        }
                    }
                    switch (type) {
                    case "success": return Qt.rgba(223 / 255, 246 / 255, 221 / 255, 1)
                    case "warning": return Qt.rgba(255 / 255, 244 / 255, 206 / 255, 1)
                    case "error": return Qt.rgba(253 / 255, 231 / 255, 233 / 255, 1)
                    default: return Qt.rgba(244 / 255, 244 / 255, 244 / 255, 1)
                    }
                }
                border.color: FluTheme.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.06)
                // An alert on the accessibility bus: screen readers read it when it shows.
                Accessible.role: Accessible.AlertMessage
                Accessible.name: bar.text
                Accessible.description: bar.moremsg

                Timer {
                    running: bar.duration > 0
                    interval: bar.duration
                    onTriggered: control._remove(bar.messageId)
                }
                RowLayout {
                    id: row
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 8
                    spacing: 10
                    FluIcon {
                        iconSize: 20
                        filled: true
                        iconSource: bar.type === "success" ? FluentIcons.Completed
                                   : bar.type === "warning" ? FluentIcons.Warning
                                   : bar.type === "error" ? FluentIcons.ErrorBadge : FluentIcons.Info
                        iconColor: bar.type === "success" ? (FluTheme.dark ? "#6CCB5F" : "#0F7B0F")
                                  : bar.type === "warning" ? (FluTheme.dark ? "#FCE100" : "#9D5D00")
                                  : bar.type === "error" ? (FluTheme.dark ? "#FF99A4" : "#C42B1C")
                                  : FluTheme.primaryColor
                    }
                    Column {
                        Layout.fillWidth: true
                        Layout.maximumWidth: control.maxWidth - 100
                        FluText {
                            id: message
                            width: parent.width
                            text: bar.text
                            wrapMode: Text.Wrap
                            maximumLineCount: control.maxLines
                            elide: Text.ElideRight
                            Accessible.ignored: true
                        }
                        FluText {
                            width: parent.width
                            visible: bar.moremsg !== ""
                            Accessible.ignored: true
                            text: bar.moremsg
                            wrapMode: Text.Wrap
                            color: FluTheme.fontSecondaryColor
                        }
                    }
                    FluIconButton {
                        objectName: "copyButton"
                        visible: message.truncated || bar.whole !== bar.text
                        iconSource: FluentIcons.Copy
                        iconSize: 14
                        text: control.copyText
                        onClicked: control._copy(bar.whole)
                    }
                    FluIconButton {
                        visible: bar.duration <= 0 || control.closable
                        iconSource: FluentIcons.Cancel
                        iconSize: 12
                        text: control.closeText
                        onClicked: control._remove(bar.messageId)
                    }
                }
            }
        }
    }
}
