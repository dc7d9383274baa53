import QtQuick
import Zelvo.VideoStage

// The video of a playback and its layers over it, the one stage of both players. In the window
// form libmpv draws into a window of its own that is kept under this window over the stage's area
// (VideoWindow), and this window is drawn transparent there; in the video-item form the picture is
// drawn in the scene (MpvVideoItem). The layers (danmaku, controls, title bar) are the stage's
// children, the same in both forms, in this one window: the window manager sees and handles one
// window, and a click or a key anywhere on the player reaches the player.
Item {
    id: stage
    objectName: "videoStage"

    // Which form the playback shows now (it may change once, when the compositing manager stops).
    required property VideoForm form
    // The window libmpv draws into in the window form.
    property var videoWindow: null
    // Whether the video item draws now (not while libmpv is still being opened).
    property bool videoItemShown: true
    // The layers over the picture.
    default property alias layers: layerHolder.data

    readonly property bool windowForm: stage.form !== null && stage.form.windowForm

    Rectangle {
        anchors.fill: parent
        color: "black"
        visible: !stage.windowForm
    }
    VideoWindow {
        objectName: "videoWindow"
        anchors.fill: parent
        window: stage.windowForm ? stage.videoWindow : null
    }
    // Made only in its form: the item makes a render context for libmpv's handle with its first
    // frame, shown or not, which libmpv's own window must not have beside it.
    Loader {
        id: videoItemLoader
        objectName: "videoItemLoader"
        anchors.fill: parent
        active: !stage.windowForm
        visible: stage.videoItemShown
        sourceComponent: videoItemComponent
    }
    Component {
        id: videoItemComponent
        MpvVideoItem {
            objectName: "videoItem"
        }
    }
    Connections {
        target: videoItemLoader.item
        ignoreUnknownSignals: true
        function onRenderContextReady() {
            if (stage.form)
                stage.form.videoItemReady()
        }
    }
    Item {
        id: layerHolder
        objectName: "stageLayers"
        anchors.fill: parent
    }
}
