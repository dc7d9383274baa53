import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The failure state of a page: the error drawing, "Load failed" and a Retry button that emits
// `retry`, centred in the space it fills.
Item {
    id: control
    signal retry()

    Column {
        anchors.centerIn: parent
        width: Math.min(control.width, 256)
        spacing: 0

        ZelvoTintedPicture {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/res/icon/error.png"
            width: 128
            color: FluTheme.fontPrimaryColor
        }
        Item { width: 1; height: 16 }
        FluText {
            objectName: "errorText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font: FluTextStyle.Body
            text: S.loadFailure
            // What the page has to say is read out, not only drawn.
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item { width: 1; height: 8 }
        FluFilledButton {
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 128
            text: S.retry
            Accessible.name: text
            onClicked: control.retry()
        }
    }
}
