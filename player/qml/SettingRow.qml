import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent

// A settings row of the player's dialogs: a 24 px icon and a label over the row's control, and
// under it a note when the row has one (why its control is disabled).
ColumnLayout {
    id: root

    property int glyph: 0
    property string fontSource: "qrc:/res/font/material_icon.ttf"
    property string label: ""
    property string note: ""
    default property alias control: holder.data

    spacing: 6

    RowLayout {
        spacing: 8
        ZelvoIcon {
            visible: root.glyph !== 0
            fontSource: root.fontSource
            iconSource: String.fromCodePoint(root.glyph)
            iconSize: 24
        }
        FluText { text: root.label }
    }
    RowLayout {
        id: holder
        Layout.fillWidth: true
        spacing: 8
    }
    FluText {
        objectName: "note"
        Layout.fillWidth: true
        visible: root.note !== ""
        text: root.note
        font: FluTextStyle.Caption
        color: FluTheme.fontSecondaryColor
        wrapMode: Text.Wrap
    }
}
