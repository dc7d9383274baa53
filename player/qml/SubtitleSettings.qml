import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// How subtitles look and when they appear, for the primary (slot 1) or the secondary subtitle
// (slot 2). Every change goes to the engine at once; closing the window reports the subtitle style.
DialogWindow {
    id: window

    readonly property var player: argument && argument.player ? argument.player : null
    property bool isPrimarySub: true
    readonly property var assOverrides: ["No", "Yes", "Scale", "Force", "Strip"]
    // The secondary subtitle's timing, position and styles need a libmpv that has them: slot 2
    // shows those this one lacks disabled, with the reason under them.
    readonly property bool delayWorks: isPrimarySub || (player !== null && player.secondarySubDelayAvailable === true)
    readonly property bool positionWorks: isPrimarySub || (player !== null && player.secondarySubPosAvailable === true)
    readonly property bool assWorks: isPrimarySub || (player !== null && player.secondarySubAssOverrideAvailable === true)

    function assIndex(value) {
        if (!value)
            return -1
        const lower = String(value).toLowerCase()
        for (let i = 0; i < assOverrides.length; ++i) {
            if (assOverrides[i].toLowerCase() === lower)
                return i
        }
        return -1
    }

    width: 320
    height: 565
    title: qsTr("subtitleSettings")
    closeListener: function(event) {
        if (window.player)
            window.player.updateSubtitleStyleConfig()
        event.accepted = true
        Qt.callLater(window.deleteWindow)
    }

    headerItems: [
        Component {
            SlotSwitch {
                objectName: "slotSwitch"
                primary: window.isPrimarySub
                onPrimaryChanged: window.isPrimarySub = primary
            }
        }
    ]

    contentDelegate: Component {
        Flickable {
            id: flickable
            clip: true
            contentHeight: column.implicitHeight + 20
            boundsBehavior: Flickable.StopAtBounds

            Connections {
                target: window
                function onIsPrimarySubChanged() {
                    delayBox.value = Math.round((window.isPrimarySub ? window.player.subDelay
                                                                     : window.player.secondarySubDelay) * 10)
                    const index = window.assIndex(window.isPrimarySub ? window.player.subAssOverride
                                                                      : window.player.secondarySubAssOverride)
                    if (index >= 0)
                        assBox.currentIndex = index
                }
            }

            // A tap anywhere in the content takes the focus from the spin box.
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
                    objectName: "fontRow"
                    visible: window.isPrimarySub
                    Layout.fillWidth: true
                    glyph: 0xE167
                    label: qsTr("subtitleFont")
                    ZelvoComboBox {
                        objectName: "fontBox"
                        Layout.fillWidth: true
                        Accessible.name: qsTr("subtitleFont")
                        model: window.player ? window.player.getAvailableFonts() : []
                        Component.onCompleted: {
                            const index = model.indexOf(window.player ? window.player.subFont : "")
                            if (index >= 0)
                                currentIndex = index
                        }
                        onActivated: (index) => window.player.setSubFont(model[index])
                    }
                }
                SettingRow {
                    objectName: "delayRow"
                    Layout.fillWidth: true
                    glyph: 0xE8B5
                    label: qsTr("subtitleSync")
                    note: window.delayWorks ? "" : qsTr("unavailableWithThisLibmpv")
                    SecondsSpinBox {
                        id: delayBox
                        objectName: "delayBox"
                        Layout.fillWidth: true
                        enabled: window.delayWorks
                        Accessible.name: qsTr("subtitleSync")
                        // A disabled control says why, as the note under it does.
                        Accessible.description: window.delayWorks ? displayText : qsTr("unavailableWithThisLibmpv")
                        Component.onCompleted: value = Math.round((window.isPrimarySub ? window.player.subDelay
                                                                                       : window.player.secondarySubDelay) * 10)
                        onValueModified: {
                            flickable.forceActiveFocus()
                            const seconds = Math.round(value) / 10
                            if (window.isPrimarySub)
                                window.player.setSubDelay(seconds)
                            else
                                window.player.setSecondarySubDelay(seconds)
                        }
                    }
                }
                SettingRow {
                    objectName: "sizeRow"
                    visible: window.isPrimarySub
                    Layout.fillWidth: true
                    glyph: 0xE245
                    label: qsTr("subtitleSize")
                    FluSlider {
                        objectName: "sizeSlider"
                        Layout.fillWidth: true
                        Accessible.name: qsTr("subtitleSize")
                        from: 1; to: 100; stepSize: 1
                        value: window.player.subFontSize
                        onMoved: window.player.setSubFontSize(Math.round(value))
                    }
                    FluText { text: window.player.subFontSize }
                }
                SettingRow {
                    objectName: "positionRow"
                    Layout.fillWidth: true
                    glyph: 0xE011
                    label: qsTr("subtitlePosition")
                    note: window.positionWorks ? "" : qsTr("unavailableWithThisLibmpv")
                    FluSlider {
                        id: positionSlider
                        objectName: "positionSlider"
                        Layout.fillWidth: true
                        enabled: window.positionWorks
                        Accessible.name: qsTr("subtitlePosition")
                        Accessible.description: window.positionWorks ? "" : qsTr("unavailableWithThisLibmpv")
                        from: 0; to: 150; stepSize: 1
                        value: window.isPrimarySub ? window.player.subPos : window.player.secondarySubPos
                        onMoved: {
                            if (window.isPrimarySub)
                                window.player.setSubPos(Math.round(value))
                            else
                                window.player.setSecondarySubPos(Math.round(value))
                        }
                    }
                    FluText { text: Math.round(positionSlider.value) }
                }
                SettingRow {
                    objectName: "borderRow"
                    visible: window.isPrimarySub
                    Layout.fillWidth: true
                    glyph: 0xE231
                    label: qsTr("subtitleBorder")
                    FluSlider {
                        objectName: "borderSlider"
                        Layout.fillWidth: true
                        Accessible.name: qsTr("subtitleBorder")
                        from: 0; to: 20; stepSize: 1
                        value: window.player.subBorderSize
                        onMoved: window.player.setSubBorderSize(Math.round(value))
                    }
                    FluText { text: window.player.subBorderSize }
                }
                SettingRow {
                    objectName: "shadowRow"
                    visible: window.isPrimarySub
                    Layout.fillWidth: true
                    glyph: 0xE9DF
                    label: qsTr("subtitleShadowOffset")
                    FluSlider {
                        objectName: "shadowSlider"
                        Layout.fillWidth: true
                        Accessible.name: qsTr("subtitleShadowOffset")
                        from: 0; to: 20; stepSize: 1
                        value: window.player.subShadowOffset
                        onMoved: window.player.setSubShadowOffset(Math.round(value))
                    }
                    FluText { text: window.player.subShadowOffset }
                }
                SettingRow {
                    objectName: "scaleRow"
                    visible: window.isPrimarySub
                    Layout.fillWidth: true
                    glyph: 0xE8FF
                    label: qsTr("subtitleScale")
                    FluSlider {
                        objectName: "scaleSlider"
                        Layout.fillWidth: true
                        Accessible.name: qsTr("subtitleScale")
                        from: 0.1; to: 3.0; stepSize: 0.1
                        tooltipEnabled: false
                        value: Math.round(window.player.subScale * 10) / 10
                        onMoved: window.player.setSubScale(Math.round(value * 10) / 10)
                    }
                    FluText { objectName: "scaleLabel"; text: window.player.subScale.toFixed(1) + "x" }
                }
                SettingRow {
                    objectName: "boldRow"
                    visible: window.isPrimarySub
                    Layout.fillWidth: true
                    glyph: 0xE238
                    label: qsTr("bold")
                    FluToggleSwitch {
                        objectName: "boldSwitch"
                        Accessible.name: qsTr("bold")
                        checked: window.player.subBold
                        onClicked: window.player.setSubBold(checked)
                    }
                }
                SettingRow {
                    objectName: "assRow"
                    Layout.fillWidth: true
                    label: qsTr("forceOverrideASS")
                    note: window.assWorks ? "" : qsTr("unavailableWithThisLibmpv")
                    ZelvoComboBox {
                        id: assBox
                        objectName: "assBox"
                        Layout.fillWidth: true
                        enabled: window.assWorks
                        Accessible.name: qsTr("forceOverrideASS")
                        Accessible.description: window.assWorks ? displayText : qsTr("unavailableWithThisLibmpv")
                        model: window.assOverrides
                        Component.onCompleted: {
                            const index = window.assIndex(window.isPrimarySub ? window.player.subAssOverride
                                                                              : window.player.secondarySubAssOverride)
                            if (index >= 0)
                                currentIndex = index
                        }
                        onActivated: (index) => {
                            if (window.isPrimarySub)
                                window.player.setSubAssOverride(window.assOverrides[index])
                            else
                                window.player.setSecondarySubAssOverride(window.assOverrides[index])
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
                onClicked: window.close()
            }
        }
    ]
}
