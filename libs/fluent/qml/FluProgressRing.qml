import QtQuick
import QtQuick.Shapes
import Zelvo.Fluent

// A ring: indeterminate (a spinning arc) or showing `progress` 0..1.
Item {
    id: control

    property bool indeterminate: true
    property real progress: 0
    property int strokeWidth: 6
    property color color: FluTheme.primaryColor
    property color backgroundColor: FluTheme.dark ? Qt.rgba(99 / 255, 99 / 255, 99 / 255, 1) : Qt.rgba(214 / 255, 214 / 255, 214 / 255, 1)

    implicitWidth: 56
    implicitHeight: 56

    Shape {
        id: shape
        anchors.fill: parent
        layer.enabled: false
        readonly property real r: Math.min(width, height) / 2 - control.strokeWidth / 2

        ShapePath {
            strokeColor: control.indeterminate ? "transparent" : control.backgroundColor
            strokeWidth: control.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: shape.width / 2
                centerY: shape.height / 2
                radiusX: shape.r
                radiusY: shape.r
                startAngle: 0
                sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: control.color
            strokeWidth: control.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: shape.width / 2
                centerY: shape.height / 2
                radiusX: shape.r
                radiusY: shape.r
                startAngle: -90
                sweepAngle: control.indeterminate ? 100 : 360 * Math.max(0, Math.min(1, control.progress))
            }
        }
        RotationAnimator on rotation {
            running: control.indeterminate && control.visible
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
        }
    }
}
