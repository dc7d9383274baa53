import QtQuick
import Zelvo.Fluent

// Stands for a screen that is not part of the program yet: shows its route's name.
Item {
    id: control
    property var routePage

    FluText {
        objectName: "placeholderTitle"
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: control.routePage ? control.routePage.pageType : ""
        font: FluTextStyle.Subtitle
        color: FluTheme.fontSecondaryColor
    }
}
