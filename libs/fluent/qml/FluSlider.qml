import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// A horizontal or vertical slider with a round handle and an accent fill; while disabled the fill
// and the handle's dot are grey.
T.Slider {
    id: control

    property bool tooltipEnabled: true
    property string text: String(control.value)
    readonly property color accentColor: control.enabled ? FluTheme.primaryColor
                                                         : (FluTheme.dark ? Qt.rgba(82 / 255, 82 / 255, 82 / 255, 1)
                                                                          : Qt.rgba(199 / 255, 199 / 255, 199 / 255, 1))

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    padding: 6
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitHandleWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitHandleHeight + topPadding + bottomPadding)
    to: 100
    stepSize: 1
    // Named by its tool tip text unless the user of the slider names it.
    Accessible.role: Accessible.Slider
    Accessible.name: control.text
    // Qt 6.4's bridge reads a slider's range for screen readers from these names, not from
    // `from`/`to` (without them it says a maximum of 0).
    readonly property real minimumValue: from
    readonly property real maximumValue: to

    background: Item {
        x: control.leftPadding + (control.horizontal ? 0 : (control.availableWidth - width) / 2)
        y: control.topPadding + (control.horizontal ? (control.availableHeight - height) / 2 : 0)
        implicitWidth: control.horizontal ? 180 : 6
        implicitHeight: control.horizontal ? 6 : 180
        width: control.horizontal ? control.availableWidth : implicitWidth
        height: control.horizontal ? implicitHeight : control.availableHeight

        Rectangle {
            anchors.fill: parent
            anchors.margins: 1
            radius: 2
            color: FluTheme.dark ? Qt.rgba(162 / 255, 162 / 255, 162 / 255, 1) : Qt.rgba(138 / 255, 138 / 255, 138 / 255, 1)
        }
        Rectangle {
            objectName: "sliderFill"
            x: control.horizontal ? 0 : 0
            y: control.horizontal ? 0 : control.visualPosition * parent.height
            width: control.horizontal ? control.position * parent.width : parent.width
            height: control.horizontal ? parent.height : (1 - control.visualPosition) * parent.height
            radius: 3
            color: control.accentColor
        }
    }
    handle: Rectangle {
        x: control.leftPadding + (control.horizontal ? control.visualPosition * (control.availableWidth - width)
                                                     : (control.availableWidth - width) / 2)
        y: control.topPadding + (control.horizontal ? (control.availableHeight - height) / 2
                                                    : control.visualPosition * (control.availableHeight - height))
        implicitWidth: 20
        implicitHeight: 20
        radius: 10
        color: FluTheme.dark ? Qt.rgba(69 / 255, 69 / 255, 69 / 255, 1) : "#FFFFFF"
        FluShadow { radius: 10 }
        Rectangle {
            objectName: "sliderHandleDot"
            anchors.centerIn: parent
            width: 10
            height: 10
            radius: 5
            color: control.accentColor
            scale: control.pressed ? 0.9 : (control.hovered ? 1.2 : 1)
            Behavior on scale {
                enabled: FluTheme.animationEnabled
                NumberAnimation { duration: 167; easing.type: Easing.OutCubic }
            }
        }
        FluTooltip {
            visible: control.tooltipEnabled && (control.pressed || control.hovered)
            text: control.text
        }
        FluFocusRectangle {
            visible: control.activeFocus
            radius: 10
        }
    }
}
