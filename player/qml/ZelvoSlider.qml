import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// A slider with a second, translucent fill for a secondary value (the buffered part of the seek bar),
// a round handle whose dot grows on hover and shrinks on press, and a value tip.
T.Slider {
    id: control

    property bool tooltipEnabled: true
    property string text: String(control.value)
    property real secondaryValue: 0
    readonly property real secondaryPosition: Math.max(0, Math.min(1, (secondaryValue - from) / (to - from)))
    readonly property real secondaryVisualPosition: orientation === Qt.Horizontal ? secondaryPosition : 1 - secondaryPosition
    property int handleWidth: 20
    property int handleHeight: 20
    property int handleRadius: Math.min(handleWidth, handleHeight) / 2
    property int trackWidth: 6
    property int trackLength: 180
    property int trackRadius: trackWidth / 2
    property int iconSize: Math.min(handleWidth, handleHeight) * 0.5

    // Qt 6.4's bridge reads a slider's range for screen readers from these names, not from
    // `from`/`to` (without them it says a range of 0 to 0).
    readonly property real minimumValue: from
    readonly property real maximumValue: to

    to: 100
    stepSize: 1
    Accessible.role: Accessible.Slider
    hoverEnabled: true
    padding: 6
    focusPolicy: Qt.StrongFocus
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            handleWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             handleHeight + topPadding + bottomPadding)

    handle: Rectangle {
        objectName: "handle"
        x: control.leftPadding + (control.horizontal ? control.visualPosition * (control.availableWidth - width)
                                                     : (control.availableWidth - width) / 2)
        y: control.topPadding + (control.horizontal ? (control.availableHeight - height) / 2
                                                    : control.visualPosition * (control.availableHeight - height))
        implicitWidth: control.handleWidth
        implicitHeight: control.handleHeight
        width: control.handleWidth
        height: control.handleHeight
        radius: control.handleRadius
        color: FluTheme.dark ? Qt.rgba(69 / 255, 69 / 255, 69 / 255, 1) : "#FFFFFF"

        FluShadow {
            radius: control.handleRadius
        }
        FluIcon {
            objectName: "dot"
            anchors.centerIn: parent
            iconSource: FluentIcons.FullCircleMask
            filled: true
            iconSize: control.iconSize
            iconColor: FluTheme.primaryColor
            scale: control.pressed ? 0.9 : (control.hovered ? 1.2 : 1)
            Behavior on scale {
                NumberAnimation { duration: 167; easing.type: Easing.OutCubic }
            }
        }
        FluTooltip {
            objectName: "tooltip"
            visible: control.tooltipEnabled && (control.pressed || control.hovered)
            text: control.text
        }
    }

    background: Item {
        objectName: "track"
        x: control.leftPadding + (control.horizontal ? 0 : (control.availableWidth - width) / 2)
        y: control.topPadding + (control.horizontal ? (control.availableHeight - height) / 2 : 0)
        implicitWidth: control.horizontal ? control.trackLength : control.trackWidth
        implicitHeight: control.horizontal ? control.trackWidth : control.trackLength
        width: control.horizontal ? control.availableWidth : control.trackWidth
        height: control.horizontal ? control.trackWidth : control.availableHeight
        // Right to left: the whole track is drawn flipped, so the fills grow from the right.
        transform: Scale {
            xScale: control.horizontal && control.mirrored ? -1 : 1
            origin.x: control.background ? control.background.width / 2 : 0
        }

        Rectangle {
            objectName: "rail"
            anchors.fill: parent
            anchors.margins: 1
            radius: control.trackRadius
            color: FluTheme.dark ? Qt.rgba(162 / 255, 162 / 255, 162 / 255, 1) : Qt.rgba(138 / 255, 138 / 255, 138 / 255, 1)
        }
        Rectangle {
            objectName: "secondaryFill"
            x: 0
            y: control.horizontal ? 0 : control.secondaryVisualPosition * parent.height
            width: control.horizontal ? control.secondaryPosition * parent.width : parent.width
            height: control.horizontal ? parent.height : parent.height - y
            visible: control.secondaryPosition > 0
            radius: control.trackRadius
            color: FluTheme.primaryColor
            opacity: 0.7
        }
        Rectangle {
            objectName: "valueFill"
            x: 0
            y: control.horizontal ? 0 : control.visualPosition * parent.height
            width: control.horizontal ? control.position * parent.width : parent.width
            height: control.horizontal ? parent.height : parent.height - y
            visible: control.position > 0
            radius: control.trackRadius
            color: FluTheme.primaryColor
        }
    }
}
