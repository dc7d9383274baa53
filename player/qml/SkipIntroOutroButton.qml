import QtQuick
import Zelvo.Fluent
import SkipIntroOutroManager
import SkipIntroOutroStateEnum

// Bottom right of the player window, outside the fading controls: a skip button while the position is
// inside an intro or outro, or a five-second countdown that skips by itself unless clicked.
// The QML check of Qt 6.4 finds no values of SkipIntroOutroState, an enumeration of a gadget registered
// by its meta-object: the lines naming them say so.
Item {
    id: root

    readonly property int state_: SkipIntroOutroManager.skipIntroOutroState
    readonly property bool _countdown: state_ === SkipIntroOutroState.SkipIntroCountdownButton // qmllint disable unqualified
                                       || state_ === SkipIntroOutroState.SkipOutroCountdownButton
    property int remainingMs: 5000
    readonly property color _background: Qt.rgba(0.2, 0.2, 0.2, 0.7)
    readonly property color _hoverBackground: Qt.rgba(0.27, 0.27, 0.27, 0.7)

    implicitWidth: skipButton.visible ? skipButton.implicitWidth
                                      : (countdownButton.visible ? countdownButton.implicitWidth : 0)
    implicitHeight: skipButton.visible ? skipButton.implicitHeight
                                       : (countdownButton.visible ? countdownButton.implicitHeight : 0)
    width: implicitWidth
    height: implicitHeight

    function countdownText(state, remaining) {
        const seconds = Math.ceil(remaining / 1000)
        return seconds + (state === SkipIntroOutroState.SkipIntroCountdownButton ? "s后跳过片头，点击取消" // qmllint disable unqualified
                                                                                  : "s后跳过片尾，点击取消")
    }

    function _resetCountdown() {
        remainingMs = 5000
        countdownButton.progress = 0
        countdownButton.text = countdownText(SkipIntroOutroManager.skipIntroOutroState, remainingMs)
    }

    function _onStateChanged() {
        const s = SkipIntroOutroManager.skipIntroOutroState
        if (s === SkipIntroOutroState.SkipIntroCountdownButton || s === SkipIntroOutroState.SkipOutroCountdownButton) { // qmllint disable unqualified
            if (!timer.running)
                timer.start()
        } else {
            timer.stop()
        }
    }

    Connections {
        target: SkipIntroOutroManager
        function onSkipIntroOutroStateChanged() { root._onStateChanged() }
    }

    Component.onCompleted: _onStateChanged()

    Timer {
        id: timer
        objectName: "countdownTimer"
        interval: 100
        repeat: true
        onRunningChanged: root._resetCountdown()
        onTriggered: {
            const s = SkipIntroOutroManager.skipIntroOutroState
            root.remainingMs -= 100
            countdownButton.progress = 1 - root.remainingMs / 5000
            countdownButton.text = root.countdownText(s, root.remainingMs)
            if (root.remainingMs <= 0) {
                timer.stop()
                if (s === SkipIntroOutroState.SkipIntroCountdownButton)
                    SkipIntroOutroManager.skipIntro()
                else if (s === SkipIntroOutroState.SkipOutroCountdownButton)
                    SkipIntroOutroManager.skipOutro()
            }
        }
    }

    FluButton {
        id: skipButton
        objectName: "skipButton"
        visible: root.state_ === SkipIntroOutroState.SkipIntroButton || root.state_ === SkipIntroOutroState.SkipOutroButton // qmllint disable unqualified
        leftPadding: 24
        rightPadding: 24
        topPadding: 8
        bottomPadding: 8
        // Laid out only when shown: its letters are in a font of its own (the CJK face, megabytes
        // of which the layout reads), which a player that never shows it need not load.
        text: !visible ? "" : (root.state_ === SkipIntroOutroState.SkipOutroButton ? "跳过片尾" : "跳过片头") // qmllint disable unqualified
        textColor: "white"
        normalColor: root._background
        hoverColor: root._hoverBackground
        onClicked: {
            const s = SkipIntroOutroManager.skipIntroOutroState
            if (s === SkipIntroOutroState.SkipIntroButton)
                SkipIntroOutroManager.skipIntro()
            else if (s === SkipIntroOutroState.SkipOutroButton)
                SkipIntroOutroManager.skipOutro()
        }
        FluShadow { radius: 4; visible: !skipButton.pressed }
    }

    FluProgressButton {
        id: countdownButton
        objectName: "countdownButton"
        visible: root._countdown
        leftPadding: 16
        rightPadding: 16
        topPadding: 8
        bottomPadding: 8
        textColor: "white"
        normalColor: root._background
        hoverColor: root._hoverBackground
        progressColor: "transparent"
        text: visible ? root.countdownText(root.state_, 5000) : ""
        onClicked: {
            timer.stop()
            SkipIntroOutroManager.cancelSkip()
        }
        // The countdown bar along the bottom edge, inside the rounded outline.
        Item {
            anchors.fill: parent
            clip: true
            Rectangle {
                objectName: "countdownBar"
                anchors.bottom: parent.bottom
                height: 3
                width: countdownButton.width * countdownButton.progress
                color: FluTheme.primaryColor
                opacity: 0.7
                Behavior on width { NumberAnimation { duration: 167 } }
            }
        }
    }
}
