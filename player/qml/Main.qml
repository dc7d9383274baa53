import QtQuick
import QtQuick.Controls
import MpvVideoItem

// The player's main window. For now it shows the video and the errors of start-up; the full
// interface (title bar, controls, danmaku, dialogs) is built on top of this.
Window {
    id: root

    property string errorText: ""

    title: "ZelvoPlayer"
    color: "black"
    width: 960
    height: 540

    function showError(text) {
        root.errorText = text
        console.warn("Error:", text)
    }

    Loader {
        anchors.fill: parent
        active: typeof libmpvMode !== "undefined" && libmpvMode
        sourceComponent: MpvVideoItem {}
    }

    Rectangle {
        id: errorWindow
        visible: root.errorText.length > 0
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        height: errorColumn.implicitHeight + 48
        radius: 8
        color: "#2b2b2b"
        border.color: "#444444"

        Column {
            id: errorColumn
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 16

            Label {
                width: parent.width
                text: root.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "white"
                font.pixelSize: 16
            }
            Button {
                anchors.right: parent.right
                text: qsTr("OK")
                onClicked: Qt.quit()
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
        if (typeof startupError !== "undefined" && startupError.length > 0)
            root.showError(startupError)
    }
}
