import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// The frame of the server dialogs: a modal popup with a title (and an optional item beside it), the
// content, and a button row (Cancel and a primary button, either may be left out). A close request
// (Escape; a press beside the dialog where `closeOnOutside`) first only takes the focus away from
// the focused field; with no field focused it closes the dialog. Without `outsideLeavesFieldFirst`
// a press beside the dialog closes it at once, a focused field or not (Escape keeps its two steps).
// `busy` lays a loading cover over the content (and over the buttons too when `busyCoversButtons`).
FluPopup {
    id: dialog

    property string title: ""
    property Component titleExtra: null
    default property alias content: body.data
    property string cancelText: S.cancel
    property string confirmText: ""
    property bool confirmEnabled: true
    property bool showCancel: true
    property bool closeOnOutside: true
    property bool outsideLeavesFieldFirst: true
    // A popup of this dialog is open over it: presses beside the dialog are that popup's.
    property bool childOpen: false
    property bool busy: false
    property bool busyCoversButtons: false
    property int dialogWidth: 400
    property int bodyHeight: -1

    signal confirmed()
    signal cancelled()

    width: Math.min(dialogWidth, parent ? parent.width - 32 : dialogWidth)

    // Takes the focus from the focused field of the dialog (the dialog keeps the keyboard); false
    // when no field had it.
    function clearFieldFocus() {
        const focused = scope.focusedItem
        if (!_isField(focused))
            return false
        for (let item = focused; item && item !== scope; item = item.parent)
            item.focus = false
        scope.forceActiveFocus()
        return true
    }

    function requestClose() {
        if (!clearFieldFocus())
            dialog.close()
    }

    onOpened: scope.forceActiveFocus()

    // A press beside the dialog closes it (the popup's own rule) unless a field has the focus and
    // `outsideLeavesFieldFirst`; then it lets the field go instead. A press inside the dialog, into
    // the focused field too, is no request to close.
    readonly property bool _fieldFocused: _isField(scope.focusedItem)
    readonly property bool _fieldHoldsOutsidePress: outsideLeavesFieldFirst && _fieldFocused
    closePolicy: closeOnOutside && !childOpen && !_fieldHoldsOutsidePress ? T.Popup.CloseOnPressOutside : T.Popup.NoAutoClose
    watchOutsidePresses: closeOnOutside && !childOpen && outsideLeavesFieldFirst
    onPressedOutside: clearFieldFocus()

    function _isField(item) {
        if (!item || item === scope || item.cursorPosition === undefined)
            return false
        for (let parent = item.parent; parent; parent = parent.parent) {
            if (parent === scope)
                return true
        }
        return false
    }

    contentItem: FocusScope {
        id: scope
        objectName: dialog.objectName + "Content"
        implicitWidth: dialog.width
        implicitHeight: column.implicitHeight
        focus: true
        readonly property Item focusedItem: Window.activeFocusItem
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title
        Keys.onEscapePressed: (event) => { event.accepted = true; dialog.requestClose() }

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 20
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.bottomMargin: 12
                spacing: 8
                FluText {
                    objectName: "dialogTitle"
                    Layout.fillWidth: !extra.item
                    text: dialog.title
                    font: FluTextStyle.Title
                    wrapMode: Text.Wrap
                }
                Loader {
                    id: extra
                    Layout.fillWidth: true
                    sourceComponent: dialog.titleExtra
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: dialog.bodyHeight >= 0 ? dialog.bodyHeight : body.childrenRect.height
                Item {
                    id: body
                    anchors.fill: parent
                }
                BusyCover {
                    visible: dialog.busy && !dialog.busyCoversButtons
                }
            }
            Rectangle {
                objectName: "actionBar"
                visible: dialog.showCancel || dialog.confirmText !== ""
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.preferredHeight: 60
                radius: 5
                color: FluTheme.dark ? Qt.rgba(32 / 255, 32 / 255, 32 / 255, 1) : Qt.rgba(243 / 255, 243 / 255, 243 / 255, 1)
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 20
                    anchors.topMargin: 14
                    anchors.bottomMargin: 14
                    spacing: 10
                    // A button the dialog leaves out is no part of it for a screen reader either.
                    FluButton {
                        objectName: "cancelButton"
                        visible: dialog.showCancel
                        Accessible.ignored: !visible
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        text: dialog.cancelText
                        onClicked: { dialog.cancelled(); dialog.close() }
                    }
                    FluFilledButton {
                        objectName: "confirmButton"
                        visible: dialog.confirmText !== ""
                        Accessible.ignored: !visible
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        text: dialog.confirmText
                        disabled: !dialog.confirmEnabled
                        onClicked: dialog.confirmed()
                    }
                }
            }
        }
        BusyCover {
            visible: dialog.busy && dialog.busyCoversButtons
        }
    }

    // A loading ring on its panel over a transparent backdrop that takes every press.
    component BusyCover: MouseArea {
        objectName: "busyCover"
        anchors.fill: parent
        z: 100
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => { wheel.accepted = true }
        ZelvoLoading {
            anchors.fill: parent
            withBackground: true
        }
    }
}
