import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The empty state: a glyph and a text (by default the "no data" text).
Item {
    id: control
    property string text: S.emptyData

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 12
        // An empty tray, drawn in the theme's text colour so it shows on light and dark alike.
        FluIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            iconSource: 0xE156
            iconSize: 96
            iconColor: FluTheme.fontTertiaryColor
        }
        FluText {
            objectName: "emptyText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: control.text
            color: FluTheme.fontSecondaryColor
        }
    }
}
