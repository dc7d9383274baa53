import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// "Jump to": one focused field of up to four digits; Confirm moves the strip and the page to the
// episode of that number (its IndexNumber, else its position) and closes; a text that is no number
// keeps the dialog open. Cancel closes. At most 368 wide.
FluPopup {
    id: dialog
    objectName: "jumpDialog"

    property var holder: null

    function confirm() {
        if (!holder || holder.jump(field.text) < 0)
            return
        dialog.close()
    }

    width: Math.min(368, parent ? parent.width - 32 : 368)
    padding: 24
    closePolicy: T.Popup.CloseOnEscape
    onOpened: {
        field.text = ""
        field.forceActiveFocus()
    }

    background: Rectangle {
        radius: 8
        color: FluTheme.dark ? Qt.rgba(43 / 255, 43 / 255, 43 / 255, 1) : Qt.rgba(249 / 255, 249 / 255, 249 / 255, 1)
        border.width: 1
        border.color: FluTheme.dividerColor
        FluShadow { radius: 8; elevation: 16; color: "#000000" }
    }

    contentItem: Column {
        spacing: 16
        Accessible.role: Accessible.Dialog
        Accessible.name: S.jump

        FluText {
            objectName: "jumpTitle"
            text: S.jump
            font: FluTextStyle.Subtitle
        }
        FluTextBox {
            id: field
            objectName: "jumpField"
            width: parent.width
            placeholderText: S.jumpEpisodeHint
            maximumLength: 4
            inputMethodHints: Qt.ImhDigitsOnly
            validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
            Accessible.name: S.jumpEpisodeHint
            onAccepted: dialog.confirm()
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            FluButton {
                objectName: "jumpCancel"
                text: S.cancel
                onClicked: dialog.close()
            }
            FluFilledButton {
                objectName: "jumpConfirm"
                text: S.confirm
                onClicked: dialog.confirm()
            }
        }
    }
}
