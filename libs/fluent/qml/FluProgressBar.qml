import QtQuick
import Zelvo.Fluent

// A horizontal bar: indeterminate (a short segment running across) or showing `progress` 0..1 from
// the left. `strokeWidth` is its thickness; the track is drawn only while `showTrack` is on.
Item {
    id: control

    property bool indeterminate: false
    property real progress: 0
    property real strokeWidth: 4.5
    property bool showTrack: true
    property color color: FluTheme.primaryColor
    property color trackColor: FluTheme.dark ? Qt.rgba(99 / 255, 99 / 255, 99 / 255, 1) : Qt.rgba(214 / 255, 214 / 255, 214 / 255, 1)
    property string text: ""
    readonly property real clampedProgress: Math.max(0, Math.min(1, isNaN(progress) ? 0 : progress))

    implicitWidth: 180
    implicitHeight: strokeWidth
    clip: indeterminate
    Accessible.role: Accessible.ProgressBar
    Accessible.name: control.text
    Accessible.ignored: !control.visible

    Rectangle {
        id: track
        visible: control.showTrack && !control.indeterminate
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: control.strokeWidth
        radius: height / 2
        color: control.trackColor
    }
    Rectangle {
        id: bar
        objectName: "bar"
        anchors.verticalCenter: parent.verticalCenter
        height: control.strokeWidth
        radius: height / 2
        color: control.color
        x: 0
        width: control.indeterminate ? control.width * 0.4 : control.width * control.clampedProgress
    }
    SequentialAnimation {
        running: control.indeterminate && control.visible && control.width > 0
        loops: Animation.Infinite
        NumberAnimation {
            target: bar
            property: "x"
            from: -control.width * 0.4
            to: control.width
            duration: 1500
            easing.type: Easing.InOutQuad
        }
        onStopped: bar.x = 0
    }
}
