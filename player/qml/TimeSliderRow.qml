import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent

// A label with a marker button that takes a time from the player, over a 0-600 s slider with its time
// label (mm:ss).
ColumnLayout {
    id: root

    property string label: ""
    property int value: 0
    signal moved(int value)
    signal markerClicked()

    function timeLabel(seconds) {
        const s = Math.floor(seconds)
        const two = (n) => (n < 10 ? "0" : "") + n
        return two(Math.floor(s / 60)) + ":" + two(s % 60)
    }

    spacing: 4

    RowLayout {
        spacing: 4
        FluText { text: root.label }
        ZelvoIconButton {
            objectName: "markerButton"
            implicitWidth: 24
            implicitHeight: 24
            iconSize: 16
            iconSource: String.fromCodePoint(0xE0C8)
            onClicked: root.markerClicked()
        }
    }
    RowLayout {
        Layout.fillWidth: true
        FluSlider {
            objectName: "timeSlider"
            Layout.fillWidth: true
            from: 0
            to: 600
            stepSize: 1
            tooltipEnabled: false
            value: root.value
            onMoved: root.moved(Math.round(value))
        }
        FluText {
            objectName: "timeLabel"
            text: root.timeLabel(root.value)
        }
    }
}
