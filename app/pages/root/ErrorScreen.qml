import QtQuick
import QtQuick.Controls
import Zelvo.Fluent

// Shown in place of the whole application when start-up fails: what failed in one plain sentence
// (when the error gives one), then the error and its stack trace, red on black, scrollable. The
// window has no system title bar (the shell draws its own), so this screen brings the shell's
// caption buttons: the window can still be moved, minimised, maximised and closed.
Rectangle {
    id: root
    objectName: "errorScreen"

    property string explanation
    property string errorText
    property string stackTrace

    anchors.fill: parent
    color: "black"

    readonly property var hostWindow: Window.window
    WindowAgent { id: agent }
    // The screen is made before it is put into the window: the agent takes the window once it is.
    Component.onCompleted: {
        agent.attach(root)
        agent.setTitleBar(titleBar)
        agent.setSystemButton(WindowAgent.Minimize, captionButtons.buttonMinimize)
        agent.setSystemButton(WindowAgent.Maximize, captionButtons.buttonMaximize)
        agent.setSystemButton(WindowAgent.Close, captionButtons.buttonClose)
    }

    Item {
        id: titleBar
        objectName: "errorScreenTitleBar"
        width: parent.width
        height: captionButtons.height

        FluAppBar {
            id: captionButtons
            objectName: "captionButtons"
            anchors.right: parent.right
            anchors.top: parent.top
            width: layoutStandardbuttons.implicitWidth
            dragEnabled: false
            // Black in either theme: the buttons are drawn light on it.
            textColor: "#FFFFFF"
            minimizeHoverColor: Qt.rgba(1, 1, 1, 0.1)
            minimizePressColor: Qt.rgba(1, 1, 1, 0.06)
            maximizeHoverColor: Qt.rgba(1, 1, 1, 0.1)
            maximizePressColor: Qt.rgba(1, 1, 1, 0.06)
            closeClickListener: function() { if (root.hostWindow) root.hostWindow.close() }
        }
    }

    Flickable {
        id: flickable
        anchors.fill: parent
        anchors.margins: 24
        anchors.topMargin: titleBar.height + 8
        contentWidth: width
        contentHeight: column.implicitHeight
        clip: true
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: flickable.width
            spacing: 16

            Text {
                objectName: "errorScreenExplanation"
                width: parent.width
                visible: text !== ""
                text: root.explanation
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#FFFFFF"
                font.pixelSize: 16
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "errorScreenText"
                width: parent.width
                text: root.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#E81123"
                font.pixelSize: 14
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "errorScreenStackTrace"
                width: parent.width
                text: root.stackTrace
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#E81123"
                font.pixelSize: 14
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
