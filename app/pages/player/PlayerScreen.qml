import QtQuick
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The page of the route "/player": the video of the session's mpv over the whole window and the
// controls above it. It closes when the session asks to leave.
Item {
    id: screen
    objectName: "playerScreen"

    property var routePage

    PlayerScreenModel {
        id: session
        objectName: "playerScreenModel"
        routePage: screen.routePage
        onExitRequested: Router.pop()
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    // libmpv: the video is part of the page's scene; the controls lie on it.
    Loader {
        objectName: "renderLayout"
        anchors.fill: parent
        active: session.ready && session.libmpvMode
        sourceComponent: Item {
            MpvVideoItem {
                objectName: "videoItem"
                anchors.fill: parent
            }
            PlayerControls {
                anchors.fill: parent
                player: session
            }
        }
    }

    // gpu, gpu-next: mpv draws into a native window of its own; nothing of the scene can be drawn
    // over it, so the controls lie in a transparent window above it, a top-level window of its own
    // (`floating`): only so does a compositing manager blend it with the picture (the page uses
    // this form only where one runs). That window never takes the keyboard: the page keeps the
    // focus in its own window, the one the system activates, and hands the keys on to the
    // controls' input layer.
    Loader {
        objectName: "windowLayout"
        anchors.fill: parent
        active: session.ready && !session.libmpvMode
        sourceComponent: Item {
            objectName: "windowFormKeys"
            focus: true
            Component.onCompleted: forceActiveFocus()
            Keys.forwardTo: [windowControls.keyInput]

            WindowContainer {
                anchors.fill: parent
                window: session.videoWindow
            }
            WindowContainer {
                anchors.fill: parent
                window: controlsWindow
                floating: true

                Window {
                    id: controlsWindow
                    flags: Qt.Tool | Qt.FramelessWindowHint
                    color: "transparent"

                    PlayerControls {
                        id: windowControls
                        anchors.fill: parent
                        player: session
                        hostWindow: screen.Window.window
                    }
                }
            }
        }
    }
}
