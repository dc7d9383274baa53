import QtQuick
import Zelvo.Fluent
import Zelvo.VideoStage
import ZelvoApp

// Everything over the video: the input layer, the fading controls and the loading ring. The
// controls start hidden, show on pointer movement and hide 3 s after the last one, except while
// the pointer rests over the bottom 128 px or a button is held down on them (a slow drag of the
// seek bar). Hidden controls take no input and hide the pointer. The pointer over a control is
// still over the page: it moves the controls' clock as it does over the video.
//
// The keys keep their meaning whatever the pointer did: a control that takes the keyboard focus
// with a click (the seek slider) or a menu that closes gives it back to the input layer at once;
// an open menu keeps it while it is open.
Item {
    id: controls
    required property PlayerScreenModel player
    property bool hidden: true
    // The main window: the one the top strip moves and the caption buttons act on.
    readonly property var hostWindow: Window.window

    objectName: "playerControls"

    property bool _alive: true
    Component.onDestruction: _alive = false

    function _holds(item) {
        for (let i = item; i; i = i.parent) {
            if (i === controls)
                return true
        }
        return false
    }
    function _keepKeys() {
        const w = controls.Window.window
        if (!_alive || !w)
            return
        const item = w.activeFocusItem
        if (item === input || (item !== null && item !== w.contentItem && !_holds(item)))
            return
        input.forceActiveFocus()
    }
    Connections {
        target: controls.Window.window
        function onActiveFocusItemChanged() { controls._keepKeys() }
    }

    function _moved(y) {
        hidden = false
        hideTimer.stop()
        if (!held.active && y < height - 128)
            hideTimer.start()
    }
    function _left() {
        if (!held.active)
            hideTimer.restart()
    }

    // Every movement over the page, whichever item lies under the pointer (an item that takes
    // the hover, such as a button or the seek bar, keeps it from the input layer below). Qt Quick
    // also repeats the hover at the same place while the scene changes (every frame of the
    // video): only a new place is a movement.
    property point _lastPointer: Qt.point(-1, -1)
    HoverHandler {
        id: pointer
        onPointChanged: {
            const at = pointer.point.position
            if (!pointer.hovered || (at.x === controls._lastPointer.x && at.y === controls._lastPointer.y))
                return
            controls._lastPointer = at
            controls._moved(at.y)
        }
        onHoveredChanged: {
            if (pointer.hovered)
                return
            controls._lastPointer = Qt.point(-1, -1)
            controls._left()
        }
    }

    PlayerTimer {
        id: hideTimer
        interval: 3000
        onTriggered: controls.hidden = true
    }

    KeyListener {
        id: input
        objectName: "keyListener"
        anchors.fill: parent
        player: controls.player
        // The pointer is not drawn over the page while the controls are hidden.
        cursorShape: controls.hidden ? Qt.BlankCursor : Qt.ArrowCursor
    }

    Item {
        id: fading
        objectName: "fadingLayer"
        anchors.fill: parent
        opacity: controls.hidden ? 0 : 1
        enabled: !controls.hidden
        Behavior on opacity { NumberAnimation { duration: 300 } }

        // The top strip: dragging it moves the main window; the window's caption buttons lie at
        // its right end.
        Item {
            objectName: "playerTopStrip"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 40

            // The main window moves once the pointer moves with the button held.
            WindowMoveArea {
                anchors.fill: parent
            }
            FluAppBar {
                objectName: "playerCaptionButtons"
                anchors.right: parent.right
                anchors.top: parent.top
                width: layoutStandardbuttons.implicitWidth
                window: controls.hostWindow
                dragEnabled: false
                // Close goes through the window helper: exit, or hide to the tray.
                closeClickListener: function() { if (controls.hostWindow) controls.hostWindow.close() }
            }
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 128
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0) }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.75) }
            }
        }
        PlayerBackButton {
            x: 24
            y: 24
        }
        BufferSpeedText {
            anchors.top: parent.top
            anchors.topMargin: 40
            anchors.right: parent.right
            anchors.rightMargin: 16
            player: controls.player
        }

        // The bottom block takes its clicks: they never reach the input layer.
        MouseArea {
            anchors.fill: bottom
            anchors.margins: -24
            acceptedButtons: Qt.AllButtons
            hoverEnabled: false
            onWheel: wheel => wheel.accepted = true
        }
        Column {
            id: bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 24

            PlayerTitleBlock {
                width: controls.width / 2
                player: controls.player
            }
            Item { width: 1; height: 16 }
            SeekBar {
                width: parent.width
                player: controls.player
            }
            Item { width: 1; height: 20 }
            Item {
                width: parent.width
                height: buttonsLeft.implicitHeight
                Row {
                    id: buttonsLeft
                    spacing: 4
                    SkipPreviousButton { player: controls.player }
                    PlayerPlayButton { player: controls.player }
                    SkipNextButton { player: controls.player }
                    VolumeButton { player: controls.player }
                }
                Row {
                    anchors.right: parent.right
                    spacing: 4
                    SpeedButton { player: controls.player; anchors.verticalCenter: parent.verticalCenter }
                    AudioButton { player: controls.player }
                    SubtitleButton { player: controls.player }
                    StatsButton { player: controls.player }
                    FullscreenButton {}
                }
            }
        }
    }

    PlayerLoading {
        anchors.centerIn: parent
        player: controls.player
    }

    // A button held down on the shown controls keeps them, however long and wherever the pointer
    // goes meanwhile; the release counts as the pointer's last movement. Above everything and
    // passive: the press still reaches the control under it.
    Item {
        anchors.fill: parent
        z: 1
        enabled: !controls.hidden
        PointHandler {
            id: held
            acceptedButtons: Qt.AllButtons
            onActiveChanged: {
                if (held.active) {
                    controls.hidden = false
                    hideTimer.stop()
                } else {
                    controls._moved(held.point.position.y)
                }
            }
        }
    }
}
