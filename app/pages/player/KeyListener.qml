import QtQuick
import ZelvoApp

// The input layer of the player page: a click toggles the pause, a double click the main window's
// full screen (only that), the wheel the volume, and the keys: Escape leaves, Space toggles the
// pause, Left/Right seek, Up/Down change the volume. A held key acts at once, again after 300 ms,
// then every 50 ms (Up, Down) or 200 ms (Left, Right); Space and Escape never repeat, and the
// platform's own key repeat is ignored.
Item {
    id: listener
    required property PlayerScreenModel player

    property int heldKey: 0
    property int cursorShape: Qt.ArrowCursor

    focus: true
    Component.onCompleted: forceActiveFocus()

    function _act(key) {
        switch (key) {
        case Qt.Key_Escape: player.exit(); break
        case Qt.Key_Space: player.togglePaused(); break
        case Qt.Key_Left: player.rewind(); break
        case Qt.Key_Right: player.forward(); break
        case Qt.Key_Up: player.setVolume(player.volume + 10); break
        case Qt.Key_Down: player.setVolume(player.volume - 10); break
        }
    }
    function _handled(key) {
        return key === Qt.Key_Escape || key === Qt.Key_Space || key === Qt.Key_Left || key === Qt.Key_Right
            || key === Qt.Key_Up || key === Qt.Key_Down
    }

    Keys.onPressed: event => {
        if (!_handled(event.key))
            return
        event.accepted = true
        if (event.isAutoRepeat)
            return
        heldKey = event.key
        repeatDelay.stop()
        repeat.stop()
        _act(event.key)
        if (event.key !== Qt.Key_Space && event.key !== Qt.Key_Escape)
            repeatDelay.start()
    }
    Keys.onReleased: event => {
        if (!_handled(event.key))
            return
        event.accepted = true
        if (event.isAutoRepeat || event.key !== heldKey)
            return
        heldKey = 0
        repeatDelay.stop()
        repeat.stop()
    }

    // The repeat delays run on PlayerTimer, whose clock tests replace.
    PlayerTimer {
        id: repeatDelay
        interval: 300
        onTriggered: {
            repeat.interval = (listener.heldKey === Qt.Key_Up || listener.heldKey === Qt.Key_Down) ? 50 : 200
            listener._act(listener.heldKey)
            repeat.start()
        }
    }
    PlayerTimer {
        id: repeat
        repeat: true
        onTriggered: listener._act(listener.heldKey)
    }

    MouseArea {
        objectName: "playerInputArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: listener.cursorShape
        acceptedButtons: Qt.LeftButton | Qt.BackButton
        onPressed: mouse => {
            listener.forceActiveFocus()
            if (mouse.button === Qt.BackButton)
                Router.handlePointerPress(mouse.buttons | Qt.BackButton)
        }
        // A click waits for the double-click time: a double click toggles full screen only.
        onClicked: mouse => {
            if (mouse.button === Qt.LeftButton)
                singleClick.restart()
        }
        onDoubleClicked: mouse => {
            singleClick.stop()
            WindowHelper.toggleFullscreen()
        }
        onWheel: wheel => {
            if (wheel.angleDelta.y < 0)
                listener.player.setVolume(listener.player.volume - 10)
            else if (wheel.angleDelta.y > 0)
                listener.player.setVolume(listener.player.volume + 10)
        }
    }
    Timer {
        id: singleClick
        interval: Qt.styleHints.mouseDoubleClickInterval // qmllint disable type
        onTriggered: listener.player.togglePaused()
    }
}
