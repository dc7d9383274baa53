import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zelvo.Fluent

// A dialog with a title, a scrolling message, an optional body and up to three buttons (neutral,
// negative, positive) in fixed slots, a slot widening to its button's label when a third of the
// row is too narrow for it. A button whose listener function is set calls it and leaves the dialog
// open; otherwise it emits its signal and closes the dialog. Escape and a press beside the dialog
// act as its negative button (Cancel) while it shows one, unless `dismissAsNegative` is off (a
// dialog with a rule of its own); a dialog without one stays until a button is pressed.
FluPopup {
    id: control

    property string title: ""
    property string message: ""
    property string neutralText: qsTr("Close")
    property string negativeText: qsTr("Cancel")
    property string positiveText: qsTr("OK")
    property int buttonFlags: FluContentDialogType.NegativeButton | FluContentDialogType.PositiveButton
    property Component contentDelegate: Component { Item {} }
    property var onNeutralClickListener
    property var onNegativeClickListener
    property var onPositiveClickListener
    property int messageHeight: 100
    property color footerColor: FluTheme.dark ? Qt.rgba(32 / 255, 32 / 255, 32 / 255, 1) : Qt.rgba(243 / 255, 243 / 255, 243 / 255, 1)
    property bool dismissAsNegative: true

    signal neutralClicked()
    signal negativeClicked()
    signal positiveClicked()

    implicitWidth: 400
    width: 400
    focus: true

    // A slot whose button's label needs more than a third of the row is as wide as the label; the
    // others share what is left equally, whether their button shows or not. Given to each slot
    // outright: a layout left to share the row gives a lone button nearly all of it.
    readonly property real _third: Math.max(0, (buttonRow.width - 2 * buttonRow.spacing) / 3)
    function _needs(button, flag) {
        return (buttonFlags & flag) !== 0 && button.implicitWidth > _third ? Math.ceil(button.implicitWidth) : 0
    }
    readonly property var _slotWidths: {
        const needs = [_needs(neutralButton, FluContentDialogType.NeutralButton),
                       _needs(negativeButton, FluContentDialogType.NegativeButton),
                       _needs(positiveButton, FluContentDialogType.PositiveButton)]
        const wide = needs.filter(n => n > 0)
        const rest = Math.max(0, buttonRow.width - 2 * buttonRow.spacing - wide.reduce((a, b) => a + b, 0))
        const share = wide.length < 3 ? Math.floor(rest / (3 - wide.length)) : 0
        const widths = needs.map(n => n > 0 ? n : share)
        // Whole pixels (the layout puts each slot on one), the last sharing slot taking what is
        // left over, so that the last button ends at the row's end.
        const left = rest - share * (3 - wide.length)
        for (let i = 2; i >= 0; --i) {
            if (needs[i] === 0) {
                widths[i] += left
                break
            }
        }
        return widths
    }

    readonly property bool _dismissable: dismissAsNegative && (buttonFlags & FluContentDialogType.NegativeButton) !== 0
    function _dismiss() {
        if (!_dismissable)
            return false
        _press(onNegativeClickListener, negativeClicked)
        return true
    }
    onPressedOutside: _dismiss()

    function _press(listener, notify) {
        if (typeof listener === "function") {
            listener()
            return
        }
        notify()
        control.close()
    }

    contentItem: ColumnLayout {
        spacing: 0
        // A popup is no item: its content carries the dialog's role and title.
        Accessible.role: Accessible.Dialog
        Accessible.name: control.title
        // The keys come here while no button has the focus (the dialog just opened) too.
        focus: true
        Keys.onEscapePressed: (event) => { event.accepted = control._dismiss() }

        FluText {
            id: titleText
            Layout.fillWidth: true
            Layout.topMargin: 20
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            text: control.title
            font: FluTextStyle.Title
            wrapMode: Text.Wrap
        }
        Flickable {
            id: messageArea
            objectName: "messageArea"
            Layout.fillWidth: true
            Layout.preferredHeight: control.messageHeight
            contentWidth: width
            contentHeight: messageText.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            T.ScrollBar.vertical: FluScrollBar {}
            FluText {
                id: messageText
                width: messageArea.width
                leftPadding: 20
                rightPadding: 20
                topPadding: 4
                bottomPadding: 4
                text: control.message
                font: FluTextStyle.Body
                wrapMode: Text.Wrap
                // What the dialog says, read out with its title.
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: text === ""
            }
        }
        Loader {
            Layout.fillWidth: true
            Layout.preferredHeight: item ? item.implicitHeight : 0 // qmllint disable type
            sourceComponent: control.visible ? control.contentDelegate : null
        }
        Rectangle {
            id: actionBar
            objectName: "actionBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 60
            radius: 5
            color: control.footerColor
            RowLayout {
                id: buttonRow
                anchors.fill: parent
                anchors.margins: 20
                anchors.topMargin: 14
                anchors.bottomMargin: 14
                spacing: 10
                Item {
                    Layout.fillHeight: true
                    Layout.preferredWidth: control._slotWidths[0]
                    FluButton {
                        id: neutralButton
                        objectName: "neutralButton"
                        anchors.fill: parent
                        visible: (control.buttonFlags & FluContentDialogType.NeutralButton) !== 0
                        text: control.neutralText
                        onClicked: control._press(control.onNeutralClickListener, control.neutralClicked)
                    }
                }
                Item {
                    Layout.fillHeight: true
                    Layout.preferredWidth: control._slotWidths[1]
                    FluButton {
                        id: negativeButton
                        objectName: "negativeButton"
                        anchors.fill: parent
                        visible: (control.buttonFlags & FluContentDialogType.NegativeButton) !== 0
                        text: control.negativeText
                        onClicked: control._press(control.onNegativeClickListener, control.negativeClicked)
                    }
                }
                Item {
                    Layout.fillHeight: true
                    Layout.preferredWidth: control._slotWidths[2]
                    FluFilledButton {
                        id: positiveButton
                        objectName: "positiveButton"
                        anchors.fill: parent
                        visible: (control.buttonFlags & FluContentDialogType.PositiveButton) !== 0
                        text: control.positiveText
                        onClicked: control._press(control.onPositiveClickListener, control.positiveClicked)
                    }
                }
            }
        }
    }
}
