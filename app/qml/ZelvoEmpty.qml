import QtQuick
import Zelvo.Fluent
import Zelvo.App

// The empty state: a picture and a text (by default the "no data" text).
Item {
    id: control
    property string text: S.emptyData

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 12
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/res/icon/empty.png"
            width: 120
            height: 120
            fillMode: Image.PreserveAspectFit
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
