import QtQuick
import QtQuick.Controls
import MpvPlayer
import MpvVideoItem
import WindowContainer

// The player's main window: it holds the playback session's own window (where the video is drawn)
// and shows the session's errors. The player's controls, title bar and danmaku layer are built on
// top of this.
Window {
    id: root

    property bool cleanupFinished: false
    property bool cleanupStarted: false

    title: "ZelvoPlayer"
    color: "black"
    width: 960
    height: 540

    function showError(text) {
        console.warn("Error:", text)
        errorWindow.text = text
        errorWindow.show()
        errorWindow.raise()
    }

    WindowContainer {
        anchors.fill: parent
        window: player
    }

    MpvPlayer {
        id: player

        color: "black"

        // With the libmpv output the video is drawn by this item; otherwise libmpv draws into the
        // session window itself.
        Loader {
            anchors.fill: parent
            active: player.isLibmpvMode
            sourceComponent: MpvVideoItem {}
        }

        onErrorMessageChanged: {
            if (player.errorMessage.length > 0)
                root.showError(player.errorMessage)
        }
        onCleanupDone: {
            root.cleanupFinished = true
            // Without a running engine the clean-up ends inside the close request; close again
            // once that request is over.
            Qt.callLater(root.close)
        }
    }

    // The first close request hides the window and lets the session stop; the close that follows
    // its clean-up ends the program.
    onClosing: (close) => {
        if (root.cleanupFinished) {
            Qt.quit()
            return
        }
        close.accepted = false
        if (root.cleanupStarted)
            return
        root.cleanupStarted = true
        errorWindow.hide()
        root.hide()
        player.cleanup()
    }

    Window {
        id: errorWindow

        property string text: ""

        transientParent: root
        flags: Qt.Dialog
        modality: Qt.ApplicationModal
        title: qsTr("Error")
        color: "#2b2b2b"
        width: 420
        height: errorColumn.implicitHeight + 48

        onClosing: root.close()

        Column {
            id: errorColumn
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 16

            Label {
                width: parent.width
                text: errorWindow.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "white"
                font.pixelSize: 16
            }
            Button {
                anchors.right: parent.right
                text: qsTr("OK")
                onClicked: root.close()
            }
        }
    }

    Component.onCompleted: {
        if (typeof geometry !== "undefined") {
            root.x = geometry.x
            root.y = geometry.y
            root.width = geometry.width
            root.height = geometry.height
        } else if (root.screen) {
            root.width = Math.floor(root.screen.width / 2)
            root.height = Math.floor(root.screen.width / 2 * 9 / 16)
        }
        root.visible = true
        if (typeof fullscreen !== "undefined")
            root.showFullScreen()
        else if (typeof maximize !== "undefined")
            root.showMaximized()
        if (typeof player.launchSuccess === "function")
            player.launchSuccess()
        if (player.errorMessage.length > 0)
            root.showError(player.errorMessage)
    }
}
