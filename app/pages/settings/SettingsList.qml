import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent

// A titled group of settings rows: the title in bold, then the rows 6 units apart, full width.
ColumnLayout {
    id: group
    property string title: ""
    default property alias rows: rowsColumn.data
    spacing: 8

    FluText {
        Layout.leftMargin: 16
        text: group.title
        textFormat: Text.PlainText
        font.pixelSize: FluTextStyle.Body.pixelSize
        font.bold: true
        Accessible.role: Accessible.Heading
        Accessible.name: group.title
    }
    ColumnLayout {
        id: rowsColumn
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        spacing: 6
    }
}
