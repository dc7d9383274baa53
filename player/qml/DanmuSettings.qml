import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent
import DanmuManager

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// How danmaku are shown: sync offset, line limits, size, opacity, speed and bold. Every change takes
// effect at once; Confirm also reports the settings (all but the offset) to the application.
DialogWindow {
    id: window

    readonly property var player: argument && argument.player ? argument.player : null
    readonly property string zelvoIconFont: "qrc:/res/font/zelvoIcons.ttf"

    width: 320
    height: 565
    title: qsTr("danmuSettings")

    contentDelegate: Component {
        Flickable {
            id: flickable
            clip: true
            contentHeight: column.implicitHeight + 20
            boundsBehavior: Flickable.StopAtBounds

            MouseArea {
                width: flickable.width
                height: Math.max(flickable.height, flickable.contentHeight)
                onClicked: flickable.forceActiveFocus()
            }

            ColumnLayout {
                id: column
                x: 20
                y: 10
                width: flickable.width - 40
                spacing: 14

                SettingRow {
                    Layout.fillWidth: true
                    glyph: 0xE8B5
                    label: qsTr("danmuSyncOffset")
                    SecondsSpinBox {
                        objectName: "syncOffsetBox"
                        Layout.fillWidth: true
                        Component.onCompleted: value = Math.round(DanmuManager.syncOffset / 100)
                        onValueModified: {
                            DanmuManager.syncOffset = value * 100
                            flickable.forceActiveFocus()
                        }
                    }
                }
                Repeater {
                    model: [
                        { name: "maxScrollLines", glyph: 0xE903, label: qsTr("danmuMaxScrollLines") },
                        { name: "maxTopLines", glyph: 0xE900, label: qsTr("danmuMaxTopLines") },
                        { name: "maxBottomLines", glyph: 0xE901, label: qsTr("danmuMaxBottomLines") }
                    ]
                    delegate: SettingRow {
                        id: lineRow
                        required property var modelData
                        objectName: modelData.name + "Row"
                        Layout.fillWidth: true
                        fontSource: window.zelvoIconFont
                        glyph: modelData.glyph
                        label: modelData.label
                        FluSlider {
                            objectName: lineRow.modelData.name + "Slider"
                            Layout.fillWidth: true
                            from: 0; to: 20; stepSize: 1
                            tooltipEnabled: false
                            value: DanmuManager[lineRow.modelData.name]
                            onMoved: DanmuManager[lineRow.modelData.name] = Math.round(value)
                        }
                        FluText {
                            objectName: lineRow.modelData.name + "Label"
                            text: DanmuManager[lineRow.modelData.name]
                        }
                    }
                }
                SettingRow {
                    Layout.fillWidth: true
                    glyph: 0xE245
                    label: qsTr("danmuScale")
                    FluSlider {
                        objectName: "scaleSlider"
                        Layout.fillWidth: true
                        from: 0.1; to: 3.0; stepSize: 0.1
                        tooltipEnabled: false
                        value: Math.round(DanmuManager.scale * 10) / 10
                        onMoved: DanmuManager.scale = Math.round(value * 10) / 10
                    }
                    FluText { objectName: "scaleLabel"; text: (Math.round(DanmuManager.scale * 10) / 10).toFixed(1) + "x" }
                }
                SettingRow {
                    Layout.fillWidth: true
                    glyph: 0xE3E9
                    label: qsTr("danmuOpacity")
                    FluSlider {
                        objectName: "opacitySlider"
                        Layout.fillWidth: true
                        from: 0; to: 1; stepSize: 0.01
                        tooltipEnabled: false
                        value: DanmuManager.opacity
                        onMoved: DanmuManager.opacity = Math.round(value * 100) / 100
                    }
                    FluText { objectName: "opacityLabel"; text: Math.round(DanmuManager.opacity * 100) + "%" }
                }
                SettingRow {
                    Layout.fillWidth: true
                    glyph: 0xE9E4
                    label: qsTr("danmuScrollSpeed")
                    FluSlider {
                        objectName: "scrollSpeedSlider"
                        Layout.fillWidth: true
                        from: 0.1; to: 3.0; stepSize: 0.1
                        tooltipEnabled: false
                        value: Math.round(DanmuManager.scrollSpeed * 10) / 10
                        onMoved: DanmuManager.scrollSpeed = Math.round(value * 10) / 10
                    }
                    FluText { objectName: "scrollSpeedLabel"; text: (Math.round(DanmuManager.scrollSpeed * 10) / 10).toFixed(1) + "x" }
                }
                SettingRow {
                    Layout.fillWidth: true
                    glyph: 0xE238
                    label: qsTr("bold")
                    FluToggleSwitch {
                        objectName: "boldSwitch"
                        checked: DanmuManager.bold
                        onCheckedChanged: {
                            if (checked !== DanmuManager.bold)
                                DanmuManager.bold = checked
                        }
                    }
                }
            }
        }
    }

    footerItems: [
        Component {
            FluFilledButton {
                objectName: "confirmButton"
                width: 120
                text: qsTr("confirm")
                onClicked: {
                    if (window.player)
                        window.player.updateDanmuConfig()
                    window.close()
                }
            }
        }
    ]
}
