import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Zelvo.Fluent
import MpvPlayer
import MpvVideoItem
import WindowContainer
import WindowController
import DanmuManager

// The player's one main window: a frameless window with our own title bar over the playback's
// window, the danmaku layer and the controls, the error window and the routes of the dialogs. It
// also owns the window's life: start-up geometry, the single launch report, geometry reports, full
// screen and the two-step close that lets the player clean up before the program ends.
FluLauncher {
    id: launcher

    Component.onCompleted: {
        FluTheme.darkMode = FluThemeType.Dark
        FluApp.useSystemAppBar = false
        FluRouter.routes = {
            "/subtitleSettings": "qrc:/qml/SubtitleSettings.qml",
            "/danmuSearch": "qrc:/qml/DanmuSearch.qml",
            "/danmuSettings": "qrc:/qml/DanmuSettings.qml",
            "/skipIntroOutroSettings": "qrc:/qml/SkipIntroOutroSettings.qml"
        }
    }

    ApplicationWindow {
        id: mainWindow
        objectName: "mainWindow"

        readonly property bool isFullscreen: windowController.pseudoFullscreen
        property bool topmost: false
        property bool cleanupDone: false
        property var appTitleBar: null
        property bool windowAgentReady: false

        function enterFullscreen() {
            windowController.enterPseudoFullscreen()
        }

        function exitFullscreen() {
            windowController.exitPseudoFullscreen()
        }

        function updateWindowInfo() {
            if (mainWindow.active && mainWindow.visibility !== Window.Minimized
                    && mainWindow.visibility !== Window.Hidden)
                player.updateWindowInfo()
        }

        function registerTitleBar() {
            if (!appTitleBar || !windowAgentReady)
                return
            windowAgent.setTitleBar(appTitleBar)
            windowAgent.setSystemButton(WindowAgent.Minimize, appTitleBar.buttonMinimize)
            windowAgent.setSystemButton(WindowAgent.Maximize, appTitleBar.buttonMaximize)
            windowAgent.setSystemButton(WindowAgent.Close, appTitleBar.buttonClose)
        }

        function _showError(text) {
            console.warn("Error:", text)
            errorWindow.createObject(mainWindow, { "errMessage": text })
        }

        title: "Zelvo Player"
        color: "black"
        visible: false

        onXChanged: updateWindowInfo()
        onYChanged: updateWindowInfo()
        onWidthChanged: updateWindowInfo()
        onHeightChanged: updateWindowInfo()
        onActiveChanged: {
            if (active)
                updateWindowInfo()
        }

        // Every way out passes here: the first request hides the window and lets the player stop
        // (stop report included); the quit that follows its clean-up is accepted.
        onClosing: (close) => {
            if (mainWindow.cleanupDone)
                return
            close.accepted = false
            mainWindow.hide()
            player.cleanup()
        }

        WindowController {
            id: windowController
            window: mainWindow
            onTopmostChanged: mainWindow.topmost = windowController.topmost
        }

        WindowAgent {
            id: windowAgent
        }

        WindowContainer {
            anchors.fill: parent
            window: player
        }

        MpvPlayer {
            id: player

            color: "black"
            flags: Qt.FramelessWindowHint

            onRequestFullscreenToggle: windowController.togglePseudoFullscreen()
            onRequestExitFullscreen: {
                if (windowController.pseudoFullscreen)
                    windowController.exitPseudoFullscreen()
            }
            onErrorMessageChanged: {
                if (player.errorMessage.length > 0)
                    mainWindow._showError(player.errorMessage)
            }
            onCleanupDone: {
                mainWindow.cleanupDone = true
                // The clean-up may end inside the close request itself; quit once that is over.
                Qt.callLater(Qt.quit)
            }

            Component.onCompleted: {
                const accents = [FluColors.Yellow, FluColors.Orange, FluColors.Red, FluColors.Magenta,
                                 FluColors.Purple, FluColors.Blue, FluColors.Teal, FluColors.Green]
                const index = player.playerConfig.desktopThemeColoIndex
                FluTheme.accentColor = accents[index >= 0 && index < accents.length ? index : 4]
                mainWindow.requestActivate()
            }

            // The video drawn through libmpv's render API, with the layers above it in one scene.
            Loader {
                id: renderLayout
                objectName: "renderLayout"
                anchors.fill: parent
                active: player.isLibmpvMode
                sourceComponent: Item {
                    MpvVideoItem {
                        anchors.fill: parent
                    }
                    Loader {
                        anchors.fill: parent
                        sourceComponent: danmakuLayerComponent
                    }
                    // The controls are not needed for the first picture: in the program
                    // ("startupGate") they are made in the background once the window has drawn,
                    // so the video item's render context and the load come first. They are named
                    // by address, not as a type, so that neither they nor what they import (the
                    // playlist's pictures, the menus) are compiled with this file.
                    Loader {
                        objectName: "playerControlsLoader"
                        anchors.fill: parent
                        active: typeof startupGate === "undefined" || startupGate.surfaceReady
                        asynchronous: typeof startupGate !== "undefined"
                        source: "PlayerControls.qml"
                    }
                    Loader {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        height: 32
                        sourceComponent: appBarComponent
                    }
                }
            }

            // mpv draws into the player's own window; the layers lie in a transparent tool window
            // embedded over it.
            Loader {
                id: windowLayout
                objectName: "windowLayout"
                anchors.fill: parent
                active: !player.isLibmpvMode
                sourceComponent: WindowContainer {
                    window: playerControlsWindow

                    Window {
                        id: playerControlsWindow
                        flags: Qt.Tool | Qt.FramelessWindowHint
                        color: "transparent"

                        Loader {
                            anchors.fill: parent
                            sourceComponent: danmakuLayerComponent
                        }
                        Loader {
                            anchors.fill: parent
                            source: "PlayerControls.qml"
                        }
                        Loader {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.top: parent.top
                            height: 32
                            sourceComponent: appBarComponent
                        }
                    }
                }
            }
        }

        Component {
            id: danmakuLayerComponent

            Item {
                objectName: "danmakuLayer"
                opacity: DanmuManager.visible ? 1 : 0

                // The web page takes the thread for a while when it is made: it comes once the first
                // picture is on screen, never before it. The program says when that is
                // ("startupGate"); without it the start of the video counts.
                Loader {
                    objectName: "danmakuViewLoader"
                    anchors.fill: parent
                    active: player.playerConfig.danmuConfig.enable
                            && (typeof startupGate === "undefined" ? player.videoStarted
                                                                    : startupGate.firstFrameShown)
                    asynchronous: true
                    source: "qrc:/qml/DanmuView.qml"
                }
            }
        }

        Component {
            id: appBarComponent

            Item {
                objectName: "titleBarStrip"
                visible: !windowController.pseudoFullscreen

                MouseArea {
                    anchors.fill: parent
                    onPressed: mainWindow.startSystemMove()
                }

                ZelvoAppBar {
                    anchors.fill: parent
                    showClose: true
                    showMinimize: true
                    showMaximize: true
                    showStayTop: true
                    stayTopClickListener: function() { windowController.toggleTopmost() }
                    minClickListener: function() { mainWindow.showMinimized() }
                    maxClickListener: function() {
                        if (mainWindow.visibility === Window.Maximized)
                            mainWindow.showNormal()
                        else
                            mainWindow.showMaximized()
                    }
                    closeClickListener: function() { mainWindow.close() }
                }
            }
        }

        Component {
            id: errorWindow

            Window {
                id: errorWin

                property string errMessage: ""

                flags: Qt.Window | Qt.FramelessWindowHint
                modality: Qt.ApplicationModal
                color: "transparent"
                width: errorDialog.implicitWidth
                height: errorDialog.implicitHeight
                visible: true

                ZelvoContentDialog {
                    id: errorDialog
                    title: qsTr("Error")
                    message: errorWin.errMessage
                    buttonFlags: FluContentDialogType.PositiveButton
                    positiveText: qsTr("OK")
                    onPositiveClicked: Qt.quit()
                    Component.onCompleted: open()
                }
            }
        }

        Component.onCompleted: {
            windowAgent.setup(mainWindow)
            windowAgentReady = true
            registerTitleBar()
            if (typeof geometry !== "undefined") {
                windowController.setWindowGeometry(geometry.x, geometry.y, geometry.width, geometry.height)
            } else if (mainWindow.screen) {
                mainWindow.width = Math.floor(mainWindow.screen.width / 2)
                mainWindow.height = Math.floor(mainWindow.screen.width / 2 * 9 / 16)
            }
            mainWindow.visible = true
            if (typeof fullscreen !== "undefined")
                windowController.enterPseudoFullscreen()
            else if (typeof maximize !== "undefined")
                mainWindow.showMaximized()
            player.launchSuccess()
            if (player.errorMessage.length > 0)
                _showError(player.errorMessage)
        }
    }
}
