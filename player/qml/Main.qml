import QtQuick
import QtQuick.Templates as T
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
                component.createObject(mainWindow, { "errMessage": text })
            else
                console.warn(component.errorString())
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
            window: player.isLibmpvMode ? null : player.videoSurface
        }

        // mpv draws into the player's video surface, a plain native window filling this one; the
        // layers lie in a transparent tool window over it. That window is a top-level window of
        // its own (`floating`), kept above the main window: only so does a compositing manager
        // blend it with the picture (the player uses this form only where one runs). It comes on
        // screen when its layers are due: until then it would draw nothing, and the GUI thread
        // waits for a newly shown window's first frame (an OpenGL context of its own, drawn while
        // libmpv's libraries load beside it), which held back libmpv's handle, made on that thread
        // once they are open.
        Loader {
            id: windowLayout
            objectName: "windowLayout"
            anchors.fill: parent
            active: !player.isLibmpvMode
            sourceComponent: WindowContainer {
                window: playerControlsWindow
                floating: true
                visible: typeof startupGate === "undefined" || startupGate.controlsDue // qmllint disable unqualified

                Window {
                    id: playerControlsWindow
                    flags: Qt.Tool | Qt.FramelessWindowHint
                    color: "transparent"

                    Loader {
                        anchors.fill: parent
                        sourceComponent: danmakuLayerComponent // qmllint disable unqualified
                    }
                    // As over the video item: the controls and the title bar come with the
                    // first picture, or when it is late. Made with the window, their compile
                    // and their first drawing (whose shaders the software renderer compiles,
                    // looking symbols up through the dynamic loader) took the time in which
                    // libmpv is opened. They are made in the background, a slice per frame, so
                    // that the input and the window's frames go on meanwhile; this window is
                    // already shown, so they stay out of its drawing (transparent, no input)
                    // until both are complete and laid out, then show in one frame: shown as
                    // they were made, some buttons came late or over each other.
                    Item {
                        objectName: "windowLayers"
                        anchors.fill: parent
                        readonly property bool made: controlsLoader.status === Loader.Ready
                                                     && titleBarLoader.status === Loader.Ready
                        opacity: made ? 1 : 0
                        enabled: made
                        // Made (or failed): the gate counts them shown with this window's next
                        // frame; the danmaku page's web engine waits for that.
                        readonly property bool settled: controlsLoader.status !== Loader.Null
                                                        && controlsLoader.status !== Loader.Loading
                                                        && titleBarLoader.status !== Loader.Null
                                                        && titleBarLoader.status !== Loader.Loading
                        onSettledChanged: {
                            if (settled && typeof startupGate !== "undefined")
                                startupGate.layersMade(playerControlsWindow) // qmllint disable unqualified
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
            }
        }

        // The video drawn through libmpv's render API, with the layers above it, in this window's own
        // scene: one window, one OpenGL context and one render thread draw the first picture. The
        // session's window is then never shown (it only holds the session); it is embedded, and
        // draws, only when libmpv draws into it itself (below).
        Loader {
            id: renderLayout
            objectName: "renderLayout"
            anchors.fill: parent
            active: player.isLibmpvMode
            sourceComponent: Item {
                // Drawn once libmpv is open: the window's first frame, drawn while libmpv is being
                // opened, then draws nothing that needs a shader compiled (the software renderer's
                // compiler looks symbols up through the dynamic loader, which waits for the
                // library being opened).
                MpvVideoItem {
                    anchors.fill: parent
                    visible: !player.engineOpening // qmllint disable unqualified
                }
                Loader {
                    anchors.fill: parent
                    sourceComponent: danmakuLayerComponent // qmllint disable unqualified
                }
                // Only the video item is needed for the first picture: the controls and the title
                // bar come once it is on screen, or when it is late ("startupGate"), made in the
                // background, so that neither their making nor their first drawing stands
                // between the window and the video. They are named by address, not as types, so
                // that neither they nor what they import (the playlist's pictures, the menus, the
                // title bar's buttons) are compiled with this file. Without the gate (tests)
                // they come at once.
                Loader {
                    objectName: "playerControlsLoader"
                    anchors.fill: parent
                    active: typeof startupGate === "undefined" || startupGate.controlsDue // qmllint disable unqualified
                    asynchronous: typeof startupGate !== "undefined"
                    Component.onCompleted: setSource("PlayerControls.qml", { player: player, mainWindow: mainWindow }) // qmllint disable unqualified
                }
                Loader {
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
