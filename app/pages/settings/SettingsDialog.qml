import QtQuick
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The content dialog of the settings screen: at most 368 wide, "Cancel" and "Confirm" unless told
// otherwise, the body below the message. How a close other than by its buttons is handled:
//   closeOnOutside  Escape or a press outside closes it;
//   twoStep         the first attempt only takes the focus from the focused field, the next closes;
//   buttonsOnly     only the buttons close it.
// The body may name `focusTarget`, focused when the dialog opens.
FluContentDialog {
    id: dialog

    enum Dismiss { CloseOnOutside, TwoStep, ButtonsOnly }
    property int dismiss: SettingsDialog.Dismiss.CloseOnOutside
    property Component body: null
    property real maxWidth: 368
    readonly property Item bodyItem: _scope ? _scope.loaded : null // qmllint disable type
    property Item _scope: null
    // Another dialog of the section is open above this one: presses outside belong to it.
    property bool covered: false

    width: Math.min(maxWidth, parent ? parent.width - 32 : maxWidth)
    implicitWidth: width
    negativeText: S.cancel
    positiveText: S.confirm
    // Its own rule for Escape and presses beside it (below).
    dismissAsNegative: false
    messageHeight: message === "" ? 0 : Math.min(160, _messageHeight)
    property real _messageHeight: 60

    function attemptDismiss() {
        if (dismiss === SettingsDialog.Dismiss.ButtonsOnly)
            return
        if (dismiss === SettingsDialog.Dismiss.TwoStep && _scope && _scope.holdsFocus()) { // qmllint disable type
            _scope.dropFocus()
            return
        }
        close()
    }

    onOpened: {
        if (bodyItem && bodyItem.focusTarget) // qmllint disable type
            bodyItem.focusTarget.forceActiveFocus()
        else if (_scope)
            _scope.dropFocus()
    }

    contentDelegate: Component {
        FocusScope {
            id: scope
            readonly property Item loaded: loader.item // qmllint disable type
            implicitHeight: loader.item ? loader.item.implicitHeight + 24 : 0 // qmllint disable type
            focus: true
            Component.onCompleted: dialog._scope = scope
            Component.onDestruction: if (dialog._scope === scope) dialog._scope = null
            function holdsFocus() { return scope.activeFocus && !sink.activeFocus }
            function dropFocus() { sink.forceActiveFocus() }
            Item { id: sink; activeFocusOnTab: false }
            Loader {
                id: loader
                x: 20
                y: 12
                width: parent.width - 40
                sourceComponent: dialog.body
            }
            Keys.onEscapePressed: dialog.attemptDismiss()
        }
    }

    // A press inside the dialog, into its field too, is no request to close.
    watchOutsidePresses: !covered
    onPressedOutside: attemptDismiss()
}
