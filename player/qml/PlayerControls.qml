import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent
import InfoBarHelper
import MouseEventFilter
import MpvPlayer
import Zelvo.VideoStage

// The overlay over the video: title, seek bar and buttons at the bottom, the download speed at the
// top right, the speed-up badge, the loading ring and the information bar. The controls and the
// cursor hide when the mouse rests; a click on the picture pauses, a double click toggles full
// screen and the wheel changes the volume.
Item {
    id: root

    // The player and the main window (its own functions, a type without a name), handed in by
    // the Loader that makes the controls.
    required property MpvPlayer player
    required property var mainWindow

    property real lastMouseMoveTime: Date.now()
    property bool mouseInWindow: false

    // The controls' time formatter (the seek bar's own).
    function labelTime(posSeconds, durationSeconds) {
        return seekBar.labelTime(posSeconds, durationSeconds)
    }

    function readableFileSize(size) {
        if (!(size > 0))
            return "0B"
        const units = ["B", "KB", "MB", "GB", "TB"]
        const index = Math.min(units.length - 1, Math.floor(Math.log(size) / Math.log(1024)))
        let value = (size / Math.pow(1024, index)).toFixed(1)
        if (value.endsWith(".0"))
            value = value.substring(0, value.length - 2)
        return value + " " + units[index]
    }

    function toggleFullscreen() {
        if (root.mainWindow.isFullscreen)
            root.mainWindow.exitFullscreen()
        else
            root.mainWindow.enterFullscreen()
    }

    function controlsShown() {
        return controls.state === "show"
    }

    function showControls() {
        if (controls.state !== "show") {
            controls.state = "show"
            root.player.setCursorVisible(true)
        }
    }

    function hideControls() {
        if (controls.state !== "hide") {
            controls.state = "hide"
            if (mouseInWindow)
                root.player.setCursorVisible(false)
        }
    }

    function showSuccess(text, duration, moremsg) { infoBar.showSuccess(text, duration === undefined ? 5000 : duration, moremsg) }
    function showInfo(text, duration, moremsg) { infoBar.showInfo(text, duration === undefined ? 5000 : duration, moremsg) }
    function showWarning(text, duration, moremsg) { infoBar.showWarning(text, duration === undefined ? 5000 : duration, moremsg) }
    function showError(text, duration, moremsg) { infoBar.showError(text, duration === undefined ? 5000 : duration, moremsg) }

    // A turn of the wheel over the picture moves the volume by 4, between 0 and 100. (A function of
    // the file, which the QML check reads; it reads no handler written as an arrow function.)
    function wheelVolume(angleDeltaY: real) {
        if (angleDeltaY > 0)
            root.player.setVolume(Math.min(100, root.player.volume + 4))
        else if (angleDeltaY < 0)
            root.player.setVolume(Math.max(0, root.player.volume - 4))
    }

    // What the buttons that hand the main window on to their dialogs are made with.
    readonly property var _withWindow: ({ player: root.player, mainWindow: root.mainWindow })

    // Whether a button's menu (or dialog) is open; the buttons come as loaded components.
    function _flag(loader, name) {
        return loader && loader.item ? loader.item[name] === true : false
    }

    readonly property bool _anyMenuOpen: _flag(speedButton, "opened") || _flag(audioButton, "opened")
                                         || _flag(subtitleButton, "opened") || _flag(danmuButton, "opened")
                                         || _flag(settingsButton, "opened") || _flag(playlistSheet, "opened")
    readonly property bool _anyDialogOpen: _flag(danmuButton, "danmuSearchOpened")
                                           || _flag(settingsButton, "danmuSettingsOpened")
                                           || _flag(settingsButton, "subtitleSettingsOpened")
                                           || _flag(settingsButton, "skipIntroOutroSettingsOpened")
    // Closing one of these menus keeps the controls 3 s longer.
    readonly property bool _clockMenusOpen: _flag(audioButton, "opened") || _flag(subtitleButton, "opened")
                                            || _flag(danmuButton, "opened") || _flag(settingsButton, "opened")
    on_ClockMenusOpenChanged: {
        if (!_clockMenusOpen)
            lastMouseMoveTime = Date.now()
    }

    MouseArea {
        id: clickArea
        objectName: "clickArea"
        anchors.fill: parent
        anchors.topMargin: root.mainWindow.isFullscreen ? 0 : 30
        anchors.bottomMargin: 128
        acceptedButtons: Qt.LeftButton
        onClicked: clickTimer.restart()
        onDoubleClicked: {
            clickTimer.stop()
            root.toggleFullscreen()
        }
    }

    Timer {
        id: clickTimer
        interval: 300
        repeat: false
        onTriggered: root.player.togglePause()
    }

    Item {
        id: controls
        objectName: "controls"
        anchors.fill: parent

        states: [
            State { name: "show"; PropertyChanges { target: controls; opacity: 1 } },
            State { name: "hide"; PropertyChanges { target: controls; opacity: 0 } }
        ]
        Behavior on opacity {
            NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
        }

        FluText {
            objectName: "downloadSpeed"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.top: parent.top
            anchors.topMargin: root.mainWindow.isFullscreen ? 8 : 38
            text: root.readableFileSize(root.player.bufferSpeed) + "/s"
            color: FluTheme.fontTertiaryColor
        }

        Rectangle {
            id: bottomPanel
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 188
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0) }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.5) }
            }

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 20
                spacing: 8

                Item { Layout.fillHeight: true }

                FluText {
                    objectName: "itemTitle"
                    Layout.preferredWidth: bottomPanel.width / 2
                    text: root.player.item.getTitle()
                    font: FluTextStyle.Title
                    elide: Text.ElideRight
                    style: Text.Raised
                    styleColor: "black"
                }
                FluText {
                    objectName: "itemSubtitle"
                    Layout.preferredWidth: bottomPanel.width / 2
                    text: root.player.item.getSubtitle()
                    font.pixelSize: 16
                    color: FluTheme.fontTertiaryColor
                    elide: Text.ElideRight
                    style: Text.Raised
                    styleColor: "black"
                }

                SeekBar {
                    id: seekBar
                    player: root.player
                    Layout.fillWidth: true
                    Layout.leftMargin: 4
                    Layout.rightMargin: 4
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    Loader { id: skipPreviousButton; Component.onCompleted: setSource("SkipPreviousButton.qml", { player: root.player }) }
                    ZelvoIconButton {
                        objectName: "playPauseButton"
                        implicitWidth: 48
                        implicitHeight: 48
                        iconSize: 28
                        iconSource: String.fromCodePoint(root.player.paused ? 0xE037 : 0xE034)
                        Accessible.name: root.player.paused ? qsTr("Play") : qsTr("Pause")
                        onClicked: root.player.togglePause()
                    }
                    Loader { id: skipNextButton; Component.onCompleted: setSource("SkipNextButton.qml", { player: root.player }) }
                    Item { Layout.preferredWidth: 2 }
                    Loader { id: volumeButton; Component.onCompleted: setSource("VolumeButton.qml", { player: root.player }) }
                    Item { Layout.fillWidth: true }
                    Loader { id: speedButton; Component.onCompleted: setSource("SpeedButton.qml", { player: root.player }) }
                    Loader { id: audioButton; Component.onCompleted: setSource("AudioButton.qml", { player: root.player }) }
                    Loader { id: subtitleButton; Component.onCompleted: setSource("SubtitleButton.qml", { player: root.player }) }
                    Loader { id: danmuButton; Component.onCompleted: setSource("DanmuButton.qml", root._withWindow) }
                    Loader { id: settingsButton; Component.onCompleted: setSource("SettingsButton.qml", root._withWindow) }
                    ZelvoIconButton {
                        objectName: "playlistButton"
                        implicitWidth: 48
                        implicitHeight: 48
                        iconSize: 28
                        iconSource: String.fromCodePoint(0xE05F)
                        Accessible.name: qsTr("Playlist")
                        visible: root.player.episodes.length > 1
                        onClicked: {
                            if (playlistSheet.item && typeof playlistSheet.item.open === "function") // qmllint disable type
                                playlistSheet.item.open()
                        }
                    }
                    ZelvoIconButton {
                        objectName: "fullscreenButton"
                        implicitWidth: 48
                        implicitHeight: 48
                        iconSize: 28
                        iconSource: String.fromCodePoint(root.mainWindow.isFullscreen ? 0xE5D1 : 0xE5D0)
                        Accessible.name: root.mainWindow.isFullscreen ? qsTr("Exit full screen") : qsTr("Full screen")
                        onClicked: root.toggleFullscreen()
                    }
                }
            }
        }
    }

    Rectangle {
        id: speedUpBadge
        objectName: "speedUpBadge"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 32
        visible: root.player.originalSpeedUp !== -1
        color: FluTheme.frameColor
        radius: 8
        width: badgeRow.implicitWidth + 24
        height: badgeRow.implicitHeight + 12

        Row {
            id: badgeRow
            anchors.centerIn: parent
            spacing: 6
            ZelvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                iconSource: String.fromCodePoint(0xE01F)
                iconSize: 20
            }
            FluText {
                anchors.verticalCenter: parent.verticalCenter
                text: root.player.speed.toFixed(1) + "x"
            }
        }
    }

    Loader {
        id: skipIntroOutroButton
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 120
        source: "SkipIntroOutroButton.qml"
    }

    Loader {
        id: playlistSheet
        anchors.fill: parent
        Component.onCompleted: setSource("PlaylistSheet.qml", { player: root.player })
    }

    WheelHandler {
        acceptedModifiers: Qt.NoModifier
        target: null
        onWheel: (event) => root.wheelVolume(event.angleDelta.y)
    }

    MouseEventFilter {
        id: mouseFilter
        onMousePositionChanged: {
            root.mouseInWindow = true
            root.lastMouseMoveTime = Date.now()
        }
        onMouseExited: root.mouseInWindow = false
    }

    FluProgressRing {
        objectName: "loadingRing"
        anchors.centerIn: parent
        indeterminate: true
        visible: root.player.loading
    }

    FluInfoBar {
        id: infoBar
        anchors.fill: parent
        layoutY: 32
    }

    // The output the settings chose cannot show these controls over its picture on this desktop,
    // so the video item draws it: the user reads why, once, as the controls first appear.
    Component.onCompleted: {
        if (root.player.videoFormFallback.length > 0) {
            const why = root.player.videoFormFallbackNotice === VideoForm.NoCompositingManager
                ? "videoFormFallback" : "videoFormFallbackDesktop"
            root.showInfo(qsTranslate("MpvPlayer", why).arg(root.player.videoFormFallback), 10000)
        }
    }

    // The compositing manager stopped during playback: the video goes on in the video item, and
    // the user reads why, once.
    Connections {
        target: root.player.videoForm
        function onWindowFormChanged() {
            if (root.player.videoForm.notice === VideoForm.CompositingManagerStopped)
                root.showInfo(qsTranslate("MpvPlayer", "videoFormStopped"), 10000)
        }
    }

    Connections {
        target: InfoBarHelper
        function onShowSuccessMessage(text, duration) { root.showSuccess(text, duration) }
        function onShowInfoMessage(text, duration) { root.showInfo(text, duration) }
        function onShowWarningMessage(text, duration) { root.showWarning(text, duration) }
        function onShowErrorMessage(text, duration) { root.showError(text, duration) }
    }

    // Where the controls have a window of their own (libmpv's own window), they start hiding only
    // once they have been drawn there ("layersShown"): their first drawing compiles their shaders
    // (hundreds of milliseconds on a software renderer with a cold cache), and a fade begun before
    // it made every frame of the fade wait for it, holding the GUI thread that long.
    Timer {
        id: autoHideTimer
        objectName: "autoHideTimer"
        interval: 100
        repeat: true
        running: typeof startupGate === "undefined" || root.player.isLibmpvMode || startupGate.layersShown // qmllint disable unqualified
        onTriggered: {
            if (root._anyMenuOpen || root.player.errorMessage.length > 0 || root.player.seekingPosition !== -1) {
                root.showControls()
            } else if (!root.mouseInWindow || root._anyDialogOpen) {
                root.hideControls()
            } else if (Date.now() - root.lastMouseMoveTime < 3000) {
                root.showControls()
            } else if (root.controlsShown()) {
                if (mouseFilter.mousePosition.y < root.height - 128)
                    root.hideControls()
            }
        }
    }
}
