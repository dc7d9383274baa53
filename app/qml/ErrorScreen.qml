import QtQuick
import QtQuick.Controls

// Shown in place of the whole application when start-up fails: the error and its stack trace,
// red on black, scrollable.
Rectangle {
    id: root
    objectName: "errorScreen"

    property string errorText
    property string stackTrace

    anchors.fill: parent
    color: "black"

    Flickable {
        id: flickable
        anchors.fill: parent
        anchors.margins: 24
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
                objectName: "errorScreenText"
                width: parent.width
                text: root.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#E81123"
                font.pixelSize: 14
            }
            Text {
                objectName: "errorScreenStackTrace"
                width: parent.width
                text: root.stackTrace
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#E81123"
                font.pixelSize: 14
            }
        }
    }
}
