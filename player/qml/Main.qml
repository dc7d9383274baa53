import QtQuick
import QtQuick.Templates as T
import QtQuick.Window
import Zelvo.Fluent
import MpvPlayer
import Zelvo.VideoStage
import WindowController
import DanmuManager

// The player's one main window: a frameless window with our own title bar over the playback's
// window, the danmaku layer and the controls, the error window and the routes of the dialogs. It
// also owns the window's life: start-up geometry, the single launch report, geometry reports, full
// screen and the two-step close that lets the player clean up before the program ends.
// Its components go to Loaders, which refuse components bound to their file (Qt 6.4), and the program
// sets `startupGate`, `geometry`, `fullscreen` and `maximize` on the root context only when it has
// them: the lines reading such names inside a component, or those names, are not checked.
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

    T.ApplicationWindow {
        id: mainWindow
        objectName: "mainWindow"

        readonly property bool isFullscreen: windowController.pseudoFullscreen
        // The main window's minimum of `app`: a stored geometry of 1280 x 0 or 1 x 1 opens this large.
        minimumWidth: windowController.minimumWindowSize.width
        minimumHeight: windowController.minimumWindowSize.height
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
            // Made by address: the dialog's types are compiled only when there is an error to show.
            const component = Qt.createComponent("ErrorWindow.qml")
            if (component.status === Component.Ready)
                component.createObject(mainWindow, { "errMessage": text, "transientParent": mainWindow })
            else
                console.warn(component.errorString())
        }

        title: "Zelvo Player"
        // Transparent where libmpv's own window lies under it (asked before the window is made, so
        // that it is made with an alpha channel); the stage draws black under the video item.
        color: player.isLibmpvMode ? "black" : "transparent"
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

        // The one stage of the video: libmpv's own window kept under this window (gpu, gpu-next,
        // where a compositing manager runs), or the video item in this scene; the danmaku, the
        // controls and the title bar over it, the same in both forms. The window manager sees
        // this window alone, so its moves, resizes, raises and the keyboard act on the whole player.
        VideoStage {
            id: stage
            anchors.fill: parent
            form: player.videoForm
            videoWindow: player.videoSurface
            // Drawn once libmpv is open: the window's first frame, drawn while libmpv is being
            // opened, then draws nothing that needs a shader compiled (the software renderer's
            // compiler looks symbols up through the dynamic loader, which waits for the library
            // being opened).
            videoItemShown: !player.engineOpening

            Loader {
                anchors.fill: parent
                sourceComponent: danmakuLayerComponent // qmllint disable unqualified
            }
            // Only the picture is needed for the first frame: the controls and the title bar come
            // once it is on screen, or when it is late ("startupGate"), made in the background, a
            // slice per frame, so that neither their making nor their first drawing stands between
            // the window and the video. They are named by address, not as types, so that neither
            // they nor what they import (the playlist's pictures, the menus, the title bar's
            // buttons) are compiled with this file. They stay out of the drawing (transparent, no
            // input) until both are complete and laid out, then show in one frame: shown as they
            // were made, some buttons came late or over each other. Without the gate (tests) they
            // come at once.
            Item {
                objectName: "windowLayers"
                anchors.fill: parent
                readonly property bool made: controlsLoader.status === Loader.Ready
                                             && titleBarLoader.status === Loader.Ready
                opacity: made ? 1 : 0
                enabled: made
                // Made (or failed): the gate counts them shown with this window's next frame; the
                // danmaku page's web engine waits for that.
                readonly property bool settled: controlsLoader.status !== Loader.Null
                                                && controlsLoader.status !== Loader.Loading
                                                && titleBarLoader.status !== Loader.Null
                                                && titleBarLoader.status !== Loader.Loading
                onSettledChanged: {
                    if (settled && typeof startupGate !== "undefined")
                        startupGate.layersMade(mainWindow) // qmllint disable unqualified
                }

                Loader {
                    id: controlsLoader
                    objectName: "playerControlsLoader"
                    anchors.fill: parent
                    active: typeof startupGate === "undefined" || startupGate.controlsDue // qmllint disable unqualified
                    asynchronous: typeof startupGate !== "undefined"
                    Component.onCompleted: setSource("PlayerControls.qml", { player: player, mainWindow: mainWindow }) // qmllint disable unqualified
                }
                Loader {
                    id: titleBarLoader
                    objectName: "titleBarLoader"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    height: 32
                    active: typeof startupGate === "undefined" || startupGate.controlsDue // qmllint disable unqualified
                    asynchronous: typeof startupGate !== "undefined"
                    Component.onCompleted: setSource("TitleBarStrip.qml", { mainWindow: mainWindow, windowController: windowController }) // qmllint disable unqualified
                }
            }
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
                Qt.callLater(Qt.quit) // qmllint disable type
            }

            Component.onCompleted: {
                const accents = [FluColors.Yellow, FluColors.Orange, FluColors.Red, FluColors.Magenta,
                                 FluColors.Purple, FluColors.Blue, FluColors.Teal, FluColors.Green]
                const index = player.playerConfig.desktopThemeColoIndex
                FluTheme.accentColor = accents[index >= 0 && index < accents.length ? index : 4]
                mainWindow.requestActivate()
            }
        }

        Component {
            id: danmakuLayerComponent

            Item {
                objectName: "danmakuLayer"
                opacity: DanmuManager.visible ? 1 : 0

                // The web page takes the thread for a while when it is made: it comes once the first
                // picture is on screen, never before it. Where libmpv draws into its own window the
                // controls and the title bar are made in one go with that picture: the page waits
                // until they are drawn too, so that the web engine's start (a few hundred
                // milliseconds of the GUI thread in one go) neither holds them off the screen nor
                // makes one stall with their making (over the video item they are made in the
                // background, in slices, and nothing is waited for). The program says when that is
                // ("startupGate"); without it the start of the video counts. The web engine is
                // readied for it only then, and only with danmaku on ("danmakuWeb": loaded aside,
                // then started); the view waits for it.
                Loader {
                    id: danmakuViewLoader
                    objectName: "danmakuViewLoader"
                    readonly property bool wanted: player.playerConfig.danmuConfig.enable // qmllint disable unqualified
                                                   && (typeof startupGate === "undefined" ? player.videoStarted
                                                                                          : startupGate.firstFrameShown
                                                                                            && (player.isLibmpvMode || startupGate.layersShown))
                    readonly property bool webReady: typeof danmakuWeb === "undefined" || danmakuWeb.ready // qmllint disable unqualified
                    function prepareWeb() {
                        if (wanted && typeof danmakuWeb !== "undefined")
                            danmakuWeb.prepare() // qmllint disable unqualified
                    }
                    onWantedChanged: prepareWeb()
                    Component.onCompleted: prepareWeb()
                    anchors.fill: parent
                    active: wanted && webReady
                    asynchronous: true
                    source: "qrc:/qml/DanmuView.qml"
                }
            }
        }

        Component.onCompleted: {
            windowAgent.setup(mainWindow)
            windowAgentReady = true
            registerTitleBar()
            if (typeof geometry !== "undefined") {
                windowController.setWindowGeometry(geometry.x, geometry.y, geometry.width, geometry.height) // qmllint disable unqualified
            } else if (mainWindow.screen) {
                mainWindow.width = Math.max(mainWindow.minimumWidth, Math.floor(mainWindow.screen.width / 2))
                mainWindow.height = Math.max(mainWindow.minimumHeight, Math.floor(mainWindow.screen.width / 2 * 9 / 16))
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
