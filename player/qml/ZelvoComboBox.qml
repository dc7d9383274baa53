pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// The drop-down list of the player's dialogs. Non-editable in every dialog; in editable use, Enter or
// Return emits `commit` with the typed text before the combo box's own acceptance.
T.ComboBox {
    id: control

    signal commit(string text)

    property bool disabled: false
    property color normalColor: FluTheme.dark ? Qt.rgba(62 / 255, 62 / 255, 62 / 255, 1) : Qt.rgba(254 / 255, 254 / 255, 254 / 255, 1)
    property color hoverColor: FluTheme.dark ? Qt.rgba(68 / 255, 68 / 255, 68 / 255, 1) : Qt.rgba(251 / 255, 251 / 255, 251 / 255, 1)
    property color disableColor: FluTheme.dark ? Qt.rgba(59 / 255, 59 / 255, 59 / 255, 1) : Qt.rgba(252 / 255, 252 / 255, 252 / 255, 1)
    property alias textBox: textField

    hoverEnabled: true
    enabled: !disabled
    font: FluTextStyle.Body
    focusPolicy: Qt.TabFocus
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)
    leftPadding: padding + (!control.mirrored || !indicator || !indicator.visible ? 0 : indicator.width + spacing)
    rightPadding: padding + (control.mirrored || !indicator || !indicator.visible ? 0 : indicator.width + spacing)

    delegate: FluItemDelegate {
        required property var model
        required property int index
        width: ListView.view ? ListView.view.width : control.width
        text: control.textRole ? (Array.isArray(control.model) ? model.modelData[control.textRole] : model[control.textRole])
                               : model.modelData
        palette.text: control.palette.text
        font: control.font
        highlighted: control.highlightedIndex === index || control.currentIndex === index
        hoverEnabled: control.hoverEnabled
        focusPolicy: Qt.TabFocus
    }

    indicator: FluIcon {
        objectName: "indicator"
        x: control.mirrored ? control.padding : control.width - width - control.padding
        y: control.topPadding + (control.availableHeight - height) / 2
        width: 28
        iconSource: FluentIcons.ChevronDown
        iconSize: 15
        iconColor: FluTheme.fontPrimaryColor
        opacity: control.enabled ? 1 : 0.3
    }

    contentItem: T.TextField {
        id: textField
        objectName: "textBox"
        leftPadding: !control.mirrored ? 10 : control.editable && activeFocus ? 3 : 1
        rightPadding: control.mirrored ? 10 : control.editable && activeFocus ? 3 : 1
        topPadding: 6 - control.padding
        bottomPadding: 6 - control.padding
        renderType: FluTheme.nativeText ? Text.NativeRendering : Text.QtRendering
        selectionColor: FluTools.withOpacity(FluTheme.primaryColor, 0.5)
        selectedTextColor: color
        text: control.editable ? control.editText : control.displayText
        enabled: control.editable
        autoScroll: control.editable
        font: control.font
        readOnly: control.down
        color: !control.enabled ? (FluTheme.dark ? Qt.rgba(131 / 255, 131 / 255, 131 / 255, 1) : Qt.rgba(160 / 255, 160 / 255, 160 / 255, 1))
                                : (FluTheme.dark ? "#FFFFFF" : Qt.rgba(27 / 255, 27 / 255, 27 / 255, 1))
        inputMethodHints: control.editable ? control.inputMethodHints : Qt.ImhNone
        validator: control.editable ? control.validator : null
        selectByMouse: true
        verticalAlignment: Text.AlignVCenter
        background: FluTextBoxBackground {
            border.width: 1
            bottomMargin: control.editable && textField.activeFocus ? 2 : 1
            inputItem: textField
        }
        Component.onCompleted: forceActiveFocus()
        // The field takes Enter itself: `commit` first, then the field's own accepted signal, on which
        // the editable combo box does its usual acceptance.
        Keys.onEnterPressed: (event) => handleCommit(event)
        Keys.onReturnPressed: (event) => handleCommit(event)
        function handleCommit(event) {
            control.commit(control.editText)
            accepted()
            event.accepted = true
        }
    }

    background: Rectangle {
        objectName: "background"
        implicitWidth: 140
        implicitHeight: 32
        radius: 4
        border.width: 1
        border.color: FluTheme.dark ? "#505050" : "#DFDFDF"
        visible: !control.flat || control.down
        color: !control.enabled ? control.disableColor : (control.hovered ? control.hoverColor : control.normalColor)
        FluFocusRectangle {
            visible: control.visualFocus
            radius: 4
        }
    }

    popup: T.Popup {
        objectName: "popup"
        y: control.height
        width: control.width
        topMargin: 6
        bottomMargin: 6
        modal: true
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        // The whole list, or the window's height less 32 and the two margins, whichever is smaller.
        height: Math.min(contentItem.implicitHeight, (control.Window.height > 0 ? control.Window.height : 0) - 32 - 6)
        contentItem: ListView {
            objectName: "listView"
            clip: true
            implicitHeight: contentHeight
            model: control.delegateModel
            currentIndex: control.highlightedIndex
            highlightMoveDuration: 0
            boundsBehavior: ListView.StopAtBounds
            T.ScrollBar.vertical: FluScrollBar {}
        }
        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: FluTheme.animationEnabled ? 83 : 0 }
        }
        exit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: FluTheme.animationEnabled ? 83 : 0 }
        }
        background: Rectangle {
            radius: 5
            color: FluTheme.dark ? Qt.rgba(43 / 255, 43 / 255, 43 / 255, 1) : "#FFFFFF"
            border.color: FluTheme.dark ? Qt.rgba(26 / 255, 26 / 255, 26 / 255, 1) : Qt.rgba(191 / 255, 191 / 255, 191 / 255, 1)
            FluShadow { radius: 5 }
        }
    }
}
