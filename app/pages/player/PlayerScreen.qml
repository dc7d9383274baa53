import QtQuick
import Zelvo.Fluent
import Zelvo.VideoStage
import ZelvoApp

// Its stage is made by a Loader, which refuses components bound to their file (Qt 6.4), so the
// file is not bound and names of the file read inside it are not checked.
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

    // Until mpv is there.
    Rectangle {
        anchors.fill: parent
        color: "black"
        visible: !session.ready
    }

    // The video in the form the session plays in (mpv's own window kept under the main window, or
    // the video item in this scene) and the controls over it, in the main window: the keys and the
    // clicks reach them as the window manager hands them to the main window.
    Loader {
        objectName: "stageLoader"
        anchors.fill: parent
        active: session.ready
        sourceComponent: VideoStage {
            form: session.videoForm
            videoWindow: session.videoWindow

            PlayerControls {
                anchors.fill: parent
                player: session
            }
        }
    }
}
