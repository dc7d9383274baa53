import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent
import SkipIntroOutroManager

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// Where and how intros and outros of the playing series and season are skipped. There is no cancel:
// every close of the window saves the six values.
DialogWindow {
    id: window

    readonly property var player: argument && argument.player ? argument.player : null
    readonly property bool _saved: SkipIntroOutroManager.hasSkipIntroOutro
    property bool skipIntro: _saved ? SkipIntroOutroManager.skipIntroOutro.skipIntro : false
    property int introStart: _saved ? SkipIntroOutroManager.skipIntroOutro.introStart : 0
    property int introEnd: _saved ? SkipIntroOutroManager.skipIntroOutro.introEnd : 90
    property bool skipOutro: _saved ? SkipIntroOutroManager.skipIntroOutro.skipOutro : false
    property int outroDuration: _saved ? SkipIntroOutroManager.skipIntroOutro.outroDuration : 90
    property int skipMode: _saved ? SkipIntroOutroManager.skipIntroOutro.skipMode : 0

    function save() {
        SkipIntroOutroManager.saveSkipIntroOutro(skipIntro, introStart, introEnd, skipOutro, outroDuration, skipMode)
    }

    width: 400
    height: 512
    title: qsTr("skipIntroOutro")
    closeListener: function(event) {
        window.save()
        event.accepted = true
        Qt.callLater(window.deleteWindow)
    }

    contentDelegate: Component {
        Flickable {
            id: flickable
            clip: true
            contentHeight: column.implicitHeight + 20
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: column
                x: 20
                y: 10
                width: flickable.width - 40
                spacing: 10

                RowLayout {
                    Layout.fillWidth: true
                    FluText { Layout.fillWidth: true; text: qsTr("skipIntro"); font: FluTextStyle.BodyStrong }
                    FluToggleSwitch {
                        objectName: "skipIntroSwitch"
                        checked: window.skipIntro
                        onClicked: window.skipIntro = checked
                    }
                }
                ColumnLayout {
                    objectName: "introBlock"
                    visible: window.skipIntro
                    Layout.fillWidth: true
                    Layout.leftMargin: 10
                    TimeSliderRow {
                        objectName: "introStartRow"
                        Layout.fillWidth: true
                        label: qsTr("introStartTime")
                        value: window.introStart
                        onMoved: (v) => window.introStart = v
                        onMarkerClicked: window.introStart = Math.min(600, window.player ? window.player.position : 0)
                    }
                    TimeSliderRow {
                        objectName: "introEndRow"
                        Layout.fillWidth: true
                        label: qsTr("introEndTime")
                        value: window.introEnd
                        onMoved: (v) => window.introEnd = v
                        onMarkerClicked: window.introEnd = Math.min(600, window.player ? window.player.position : 0)
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    FluText { Layout.fillWidth: true; text: qsTr("skipOutro"); font: FluTextStyle.BodyStrong }
                    FluToggleSwitch {
                        objectName: "skipOutroSwitch"
                        checked: window.skipOutro
                        onClicked: window.skipOutro = checked
                    }
                }
                ColumnLayout {
                    objectName: "outroBlock"
                    visible: window.skipOutro
                    Layout.fillWidth: true
                    Layout.leftMargin: 10
                    TimeSliderRow {
                        objectName: "outroDurationRow"
                        Layout.fillWidth: true
                        label: qsTr("outroDuration")
                        value: window.outroDuration
                        onMoved: (v) => window.outroDuration = v
                        onMarkerClicked: window.outroDuration = Math.min(600, window.player
                                                                         ? window.player.duration - window.player.position : 0)
                    }
                }
                FluText { text: qsTr("skipMode") }
                ZelvoComboBox {
                    objectName: "skipModeBox"
                    Layout.fillWidth: true
                    model: [qsTr("showSkipButton"), qsTr("autoSkip")]
                    Component.onCompleted: currentIndex = window.skipMode
                    onActivated: (index) => window.skipMode = index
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
