pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent

// A colour picker laid out in a column: a ring of hues around a saturation/value square, a value
// slider, red/green/blue inputs, a hexadecimal input (#AARRGGBB), an alpha slider with its input and
// a preview over a checkerboard. Hue ranges over 0 to 359, saturation and value over 0 to 100, each
// channel and alpha over 0 to 255. `colorEdited` reports every change the user makes; setting
// `color` from outside moves the picker without reporting.
ColumnLayout {
    id: control

    property color color: "#FFFFFFFF"
    property string redText: qsTr("Red")
    property string greenText: qsTr("Green")
    property string blueText: qsTr("Blue")
    property string alphaText: qsTr("Alpha")
    property string hexText: qsTr("Hex")
    property string hueText: qsTr("Hue")
    property string valueText: qsTr("Value")
    property string saturationText: qsTr("Saturation")

    signal colorEdited(color color)

    // The picker's own state, kept apart from `color` so that a grey keeps its hue while edited.
    property real _hue: 0        // 0..359
    property real _sat: 0        // 0..100
    property real _val: 100      // 0..100
    property int _alpha: 255     // 0..255
    property bool _syncing: false

    spacing: 8

    function _fromColor(c) {
        if (control._syncing)
            return
        const h = c.hsvHue
        if (h >= 0)
            control._hue = Math.round(h * 359)
        control._sat = Math.round(c.hsvSaturation * 100)
        control._val = Math.round(c.hsvValue * 100)
        control._alpha = Math.round(c.a * 255)
        ring.requestPaint()
    }
    function _emit() {
        const c = Qt.hsva(control._hue / 359, control._sat / 100, control._val / 100, control._alpha / 255)
        control._syncing = true
        control.color = c
        control._syncing = false
        control.colorEdited(c)
    }
    function _setRgb(r, g, b) {
        const c = Qt.rgba(r / 255, g / 255, b / 255, 1)
        if (c.hsvHue >= 0)
            control._hue = Math.round(c.hsvHue * 359)
        control._sat = Math.round(c.hsvSaturation * 100)
        control._val = Math.round(c.hsvValue * 100)
        control._emitExact(Qt.rgba(r / 255, g / 255, b / 255, control._alpha / 255))
    }
    function _emitExact(c) {
        control._syncing = true
        control.color = c
        control._syncing = false
        control.colorEdited(c)
    }
    function _hex(c) {
        function two(v) { const s = Math.round(v * 255).toString(16).toUpperCase(); return s.length < 2 ? "0" + s : s }
        return "#" + two(c.a) + two(c.r) + two(c.g) + two(c.b)
    }

    onColorChanged: _fromColor(color)
    Component.onCompleted: _fromColor(color)

    // Hue ring with the saturation/value square inside.
    Item {
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 180
        implicitHeight: 180

        Canvas {
            id: ring
            objectName: "colorPickerRing"
            anchors.fill: parent
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const cx = width / 2, cy = height / 2
                const gradient = ctx.createConicalGradient(cx, cy, 0)
                for (let i = 0; i <= 6; ++i)
                    gradient.addColorStop(i / 6, Qt.hsva((1 - i / 6) % 1, 1, 1, 1))
                ctx.beginPath()
                ctx.arc(cx, cy, width / 2, 0, 2 * Math.PI, false)
                ctx.arc(cx, cy, width / 2 - 18, 0, 2 * Math.PI, true)
                ctx.fillStyle = gradient
                ctx.fill()
            }
        }
        // The hue mark on the ring.
        Rectangle {
            readonly property real angle: control._hue / 359 * 2 * Math.PI
            width: 14; height: 14; radius: 7
            color: "transparent"
            border.width: 2
            border.color: "#FFFFFF"
            x: parent.width / 2 + Math.cos(-angle) * (parent.width / 2 - 9) - 7
            y: parent.height / 2 + Math.sin(-angle) * (parent.height / 2 - 9) - 7
        }
        MouseArea {
            anchors.fill: parent
            function pick(mouse) {
                const dx = mouse.x - width / 2, dy = mouse.y - height / 2
                const r = Math.sqrt(dx * dx + dy * dy)
                if (r < width / 2 - 22 && !pressedOnRing)
                    return
                let a = Math.atan2(-dy, dx)
                if (a < 0) a += 2 * Math.PI
                control._hue = Math.round(a / (2 * Math.PI) * 359)
                control._emit()
            }
            property bool pressedOnRing: false
            onPressed: (mouse) => {
                const dx = mouse.x - width / 2, dy = mouse.y - height / 2
                pressedOnRing = Math.sqrt(dx * dx + dy * dy) >= width / 2 - 22
                mouse.accepted = pressedOnRing
                if (pressedOnRing) pick(mouse)
            }
            onPositionChanged: (mouse) => { if (pressedOnRing) pick(mouse) }
        }
        // Saturation left to right, value top to bottom.
        Rectangle {
            id: square
            objectName: "colorPickerSquare"
            anchors.centerIn: parent
            width: 96; height: 96
            color: Qt.hsva(control._hue / 359, 1, 1, 1)
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "#FFFFFFFF" }
                    GradientStop { position: 1; color: "#00FFFFFF" }
                }
            }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0; color: "#00000000" }
                    GradientStop { position: 1; color: "#FF000000" }
                }
            }
            Rectangle {
                width: 12; height: 12; radius: 6
                color: "transparent"
                border.width: 2
                border.color: control._val > 50 ? "#000000" : "#FFFFFF"
                x: control._sat / 100 * square.width - 6
                y: (1 - control._val / 100) * square.height - 6
            }
            MouseArea {
                anchors.fill: parent
                function pick(mouse) {
                    control._sat = Math.round(Math.max(0, Math.min(1, mouse.x / width)) * 100)
                    control._val = Math.round((1 - Math.max(0, Math.min(1, mouse.y / height))) * 100)
                    control._emit()
                }
                onPressed: (mouse) => pick(mouse)
                onPositionChanged: (mouse) => pick(mouse)
            }
        }
    }
    // The colour (value) slider.
    FluSlider {
        objectName: "colorPickerValueSlider"
        Layout.fillWidth: true
        from: 0; to: 100; stepSize: 1
        value: control._val
        text: control.valueText + " " + Math.round(value)
        Accessible.name: control.valueText
        onMoved: { control._val = value; control._emit() }
    }
    // Channel inputs.
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: [
                { name: control.redText, channel: "r" },
                { name: control.greenText, channel: "g" },
                { name: control.blueText, channel: "b" }
            ]
            delegate: ColumnLayout {
                id: channelColumn
                required property var modelData
                spacing: 2
                Layout.fillWidth: true
                FluText { text: channelColumn.modelData.name; font: FluTextStyle.Caption }
                FluTextBox {
                    objectName: "colorPickerChannel_" + channelColumn.modelData.channel
                    Layout.fillWidth: true
                    implicitWidth: 60
                    cleanEnabled: false
                    placeholderText: channelColumn.modelData.name
                    validator: IntValidator { bottom: 0; top: 255 }
                    text: Math.round(control.color[channelColumn.modelData.channel] * 255)
                    onEditingFinished: {
                        const v = Math.max(0, Math.min(255, parseInt(text) || 0))
                        const r = channelColumn.modelData.channel === "r" ? v : Math.round(control.color.r * 255)
                        const g = channelColumn.modelData.channel === "g" ? v : Math.round(control.color.g * 255)
                        const b = channelColumn.modelData.channel === "b" ? v : Math.round(control.color.b * 255)
                        control._setRgb(r, g, b)
                    }
                }
            }
        }
    }
    // Hexadecimal input.
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        FluText { text: control.hexText; font: FluTextStyle.Caption }
        FluTextBox {
            id: hexBox
            objectName: "colorPickerHex"
            Layout.fillWidth: true
            cleanEnabled: false
            placeholderText: control.hexText
            text: control._hex(control.color)
            validator: RegularExpressionValidator { regularExpression: /#?([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})/ }
            onEditingFinished: {
                let t = text.replace("#", "")
                if (t.length === 6)
                    t = Math.round(control._alpha).toString(16).padStart(2, "0") + t
                if (t.length !== 8)
                    return
                const a = parseInt(t.substr(0, 2), 16), r = parseInt(t.substr(2, 2), 16)
                const g = parseInt(t.substr(4, 2), 16), b = parseInt(t.substr(6, 2), 16)
                control._alpha = a
                control._setRgb(r, g, b)
            }
        }
    }
    // Alpha slider and its input, with the preview.
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        FluSlider {
            objectName: "colorPickerAlphaSlider"
            Layout.fillWidth: true
            from: 0; to: 255; stepSize: 1
            value: control._alpha
            text: control.alphaText + " " + Math.round(value)
            Accessible.name: control.alphaText
            onMoved: {
                control._alpha = Math.round(value)
                control._emitExact(Qt.rgba(control.color.r, control.color.g, control.color.b, control._alpha / 255))
            }
        }
        FluTextBox {
            objectName: "colorPickerAlpha"
            implicitWidth: 60
            cleanEnabled: false
            placeholderText: control.alphaText
            validator: IntValidator { bottom: 0; top: 255 }
            text: control._alpha
            onEditingFinished: {
                control._alpha = Math.max(0, Math.min(255, parseInt(text) || 0))
                control._emitExact(Qt.rgba(control.color.r, control.color.g, control.color.b, control._alpha / 255))
            }
        }
        // Preview: the colour over a checkerboard, so transparency shows.
        Item {
            objectName: "colorPickerPreview"
            implicitWidth: 40
            implicitHeight: 32
            Grid {
                anchors.fill: parent
                columns: 5
                Repeater {
                    model: 20
                    Rectangle {
                        required property int index
                        width: 8; height: 8
                        color: (Math.floor(index / 5) + index % 5) % 2 ? "#FFFFFF" : "#CCCCCC"
                    }
                }
            }
            Rectangle {
                anchors.fill: parent
                color: control.color
                border.width: 1
                border.color: FluTheme.dividerColor
            }
        }
    }
}
