import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// A number field with up and down buttons; editable when `editable` is set.
T.SpinBox {
    id: control

    property bool disabled: false
    property string increaseText: qsTr("Increase")
    property string decreaseText: qsTr("Decrease")

    hoverEnabled: true
    enabled: !disabled
    font: FluTextStyle.Body
    editable: false
    leftPadding: 10
    rightPadding: 64
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentItem.implicitWidth + leftPadding + rightPadding)
    implicitHeight: 32
    Accessible.role: Accessible.SpinBox
    Accessible.name: control.displayText
    // Qt 6.4's bridge reads the range for screen readers from these names (see FluSlider).
    readonly property real minimumValue: Math.min(from, to)
    readonly property real maximumValue: Math.max(from, to)
    validator: IntValidator {
        locale: control.locale.name // qmllint disable type
        bottom: Math.min(control.from, control.to)
        top: Math.max(control.from, control.to)
    }

    contentItem: TextInput {
        text: control.displayText
        font: control.font
        color: control.enabled ? FluTheme.fontPrimaryColor : FluTheme.fontTertiaryColor
        selectionColor: FluTools.withOpacity(FluTheme.primaryColor, 0.5)
        selectedTextColor: color
        horizontalAlignment: Qt.AlignLeft
        verticalAlignment: Qt.AlignVCenter
        readOnly: !control.editable
        validator: control.validator
        inputMethodHints: control.inputMethodHints
        selectByMouse: true
        clip: true
        renderType: FluTheme.nativeText ? Text.NativeRendering : Text.QtRendering
    }

    up.indicator: FluIconButton {
        x: control.width - width * 2 - 6
        anchors.verticalCenter: parent.verticalCenter
        width: 26
        height: 24
        iconSource: FluentIcons.ChevronUp
        iconSize: 16
        text: control.increaseText
        tooltipEnabled: false
        focusPolicy: Qt.NoFocus
        enabled: control.enabled && control.value < Math.max(control.from, control.to)
        onClicked: { control.increase(); control.valueModified() }
    }
    down.indicator: FluIconButton {
        x: control.width - width - 4
        anchors.verticalCenter: parent.verticalCenter
        width: 26
        height: 24
        iconSource: FluentIcons.ChevronDown
        iconSize: 16
        text: control.decreaseText
        tooltipEnabled: false
        focusPolicy: Qt.NoFocus
        enabled: control.enabled && control.value > Math.min(control.from, control.to)
        onClicked: { control.decrease(); control.valueModified() }
    }
    background: FluTextBoxBackground {
        implicitWidth: 136
        inputItem: control.contentItem
    }
}
