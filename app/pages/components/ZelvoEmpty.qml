import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The empty state: the empty-box drawing tinted in the theme's text colour and a text (by default
// "No data"), a little above the middle of the space it fills.
Item {
    id: control
    property string text: S.emptyData

    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        // Vertical alignment −0.2 of the free space (−1 top, 1 bottom).
        y: Math.max(0, (control.height - height) / 2 * (1 - 0.2))
        width: Math.min(control.width, 256)
        spacing: 16

        ZelvoTintedPicture {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/res/icon/empty.png"
            width: 128
            color: FluTheme.fontPrimaryColor
        }
        FluText {
            objectName: "emptyText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font: FluTextStyle.Body
            text: control.text
            color: FluTheme.fontSecondaryColor
            // What the page has to say is read out, not only drawn.
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
