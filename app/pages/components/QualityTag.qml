import QtQuick
import Zelvo.Fluent

// A small accent-coloured label over a picture ("4K", "HDR", "12.3 Mbps").
Rectangle {
    id: tag
    property string text

    width: label.implicitWidth + 8
    height: label.implicitHeight + 2
    radius: 2
    color: FluTheme.accentColor.normal

    Text {
        id: label
        objectName: "qualityTagText"
        anchors.centerIn: parent
        text: tag.text
        textFormat: Text.PlainText
        color: "#FFFFFF"
        font.pixelSize: 10
        font.bold: true
    }
}
