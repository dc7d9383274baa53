import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// The position slider of the in-app player: a track inset 10 from each end, filled in the accent
// colour up to the thumb, with a second (buffered) segment from the thumb up to `secondaryValue`
// when that lies past the thumb. It shows no value label and no overlay ring.
//
// The thumb follows `value` except while the user drags: a drag reports `changeStart` once,
// `change` for every move and `changeEnd` once with the final value, so the player seeks once at
// the end (and the position it keeps sending meanwhile does not pull the thumb back). An arrow key
// is a drag of one step (a twentieth of the range): start, change, end. A maximum of 0 (nothing
// loaded) draws an empty track. Keyboard focus goes to the slider inside; a focus frame shows
// while it came by keyboard.
FocusScope {
    id: control

    property real value: 0
    property real secondaryValue: 0
    property real minimum: 0
    property real maximum: 0
    // The accessible name (the player names it after what it seeks).
    property string text: qsTr("Position")
    // Drawn for a dark background: the theme's by default; the player's overlay is always dark.
    property bool dark: FluTheme.dark
    readonly property bool dragging: slider._dragging
    // The value the thumb shows (the dragged one during a drag).
    readonly property real shownValue: slider.value
    readonly property bool hovered: slider.hovered

    signal change(real value)
    signal changeStart(real value)
    signal changeEnd(real value)

    implicitWidth: 200
    implicitHeight: 24

    Binding {
        target: slider
        property: "value"
        value: control.value
        when: !slider._dragging
        restoreMode: Binding.RestoreNone
    }

    T.Slider {
        id: slider
        objectName: "seekSlider"

        property bool _dragging: false
        readonly property real _range: control.maximum - control.minimum
        readonly property real _inset: 10
        readonly property real _trackWidth: Math.max(0, width - 2 * _inset)
        readonly property real _thumbFraction: _range > 0 ? Math.min(1, Math.max(0, (value - control.minimum) / _range)) : 0
        readonly property real _secondaryFraction: _range > 0 ? Math.min(1, Math.max(0, (control.secondaryValue - control.minimum) / _range)) : 0
        readonly property real _outerRadius: 10
        // Inner disc of the thumb as a part of the outer one, by state.
        readonly property real _innerFactor: !enabled ? 0.5 : (pressed || _dragging) ? 0.45 : hovered ? 0.6 : 0.5

        anchors.fill: parent
        focus: true
        from: control.minimum
        to: Math.max(control.minimum, control.maximum)
        stepSize: 0
        live: true
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        // No padding: with the thumb 20 wide, a press at x maps to (x - 10) / (width - 20), the
        // track's own inset.
        padding: 0
        Accessible.role: Accessible.Slider
        Accessible.name: control.text
        // Qt 6.4 reads a slider's range for screen readers from these names, not from `from`/`to`.
        readonly property real minimumValue: from
        readonly property real maximumValue: to

        onPressedChanged: {
            if (pressed) {
                _dragging = true
                control.changeStart(value)
            } else if (_dragging) {
                // Reported before the flag clears: the caller's value takes the thumb back after.
                const ended = value
                control.changeEnd(ended)
                _dragging = false
            }
        }
        onMoved: control.change(value)

        function _step(direction) {
            if (_range <= 0 || _dragging)
                return
            const next = Math.min(to, Math.max(from, value + direction * _range / 20))
            _dragging = true
            control.changeStart(value)
            value = next
            control.change(next)
            _dragging = false
            control.changeEnd(next)
        }
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Left || event.key === Qt.Key_Down) {
                _step(-1)
                event.accepted = true
            } else if (event.key === Qt.Key_Right || event.key === Qt.Key_Up) {
                _step(1)
                event.accepted = true
            }
        }

        background: Item {
            x: 0
            y: 0
            width: slider.width
            height: slider.height

            // Inactive track, whole width.
            Rectangle {
                objectName: "seekTrack"
                x: slider._inset
                width: slider._trackWidth
                height: 4
                radius: 2
                anchors.verticalCenter: parent.verticalCenter
                color: control.dark ? Qt.rgba(1, 1, 1, 0.25) : Qt.rgba(0, 0, 0, 0.2)
                opacity: slider.enabled ? 1 : 0.5
            }
            // Buffered part: only past the thumb.
            Rectangle {
                objectName: "seekBuffered"
                readonly property real start: slider._thumbFraction * slider._trackWidth
                x: slider._inset + start
                width: Math.max(0, slider._secondaryFraction * slider._trackWidth - start)
                visible: width > 0
                height: 4
                radius: 2
                anchors.verticalCenter: parent.verticalCenter
                // Over the inactive track, as players draw what is already loaded.
                color: control.dark ? Qt.rgba(1, 1, 1, 0.35) : Qt.rgba(0, 0, 0, 0.3)
            }
            // Active track, up to the thumb.
            Rectangle {
                objectName: "seekActive"
                x: slider._inset
                width: slider._thumbFraction * slider._trackWidth
                visible: width > 0
                height: 4
                radius: 2
                anchors.verticalCenter: parent.verticalCenter
                color: slider.enabled ? FluTheme.primaryColor : FluTheme.fontTertiaryColor
            }
            FluFocusRectangle {
                visible: slider.visualFocus
                radius: 4
            }
        }

        handle: Rectangle {
            objectName: "seekThumb"
            x: slider._inset + slider._thumbFraction * slider._trackWidth - width / 2
            y: (slider.height - height) / 2
            width: 2 * slider._outerRadius
            height: width
            radius: width / 2
            color: control.dark ? Qt.rgba(69 / 255, 69 / 255, 69 / 255, 1) : "#FFFFFF"
            FluShadow { radius: slider._outerRadius; elevation: 1; color: "#000000" }
            Rectangle {
                objectName: "seekThumbInner"
                property real factor: slider._innerFactor
                Behavior on factor {
                    enabled: FluTheme.animationEnabled
                    NumberAnimation { duration: 83 }
                }
                anchors.centerIn: parent
                width: parent.width * factor
                height: width
                radius: width / 2
                color: slider.enabled ? FluTheme.primaryColor : FluTheme.fontTertiaryColor
            }
        }
    }
}
