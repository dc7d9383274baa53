import QtQuick
import Zelvo.Fluent
import ZelvoApp

// One section of the detail pages: a bold heading 16 in from the side, 8 below it the content (the
// children), then 16 of room. A section with nothing to show (`shown` false) takes no room at all,
// heading included. The heading is named `<objectName>_title`.
Column {
    id: section

    property string title
    property bool shown: true
    default property alias content: body.data

    width: parent ? parent.width : 0
    visible: shown
    height: shown ? implicitHeight : 0
    spacing: 0

    FluText {
        objectName: section.objectName + "_title"
        x: 16
        width: section.width - 32
        text: section.title
        textFormat: Text.PlainText
        font.pixelSize: 18
        font.bold: true
        elide: Text.ElideRight
    }
    Item { width: 1; height: 8 }
    Item {
        id: body
        width: section.width
        height: childrenRect.height
    }
    Item { width: 1; height: 16 }
}
