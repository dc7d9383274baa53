import QtQuick
import Zelvo.Fluent

FluWindow {
    id: window
    width: 300
    height: 200
    launchMode: FluWindowType.SingleTask
    property int initCount: 0
    property var lastArgument
    onInitArgument: (argument) => { initCount += 1; lastArgument = argument }
    Rectangle {
        objectName: "body"
        anchors.fill: parent
        color: "red"
    }
}
