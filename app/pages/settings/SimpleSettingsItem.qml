import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent

// A settings row with a text: with `tappable` the whole row is a button (a right chevron shows it),
// with `buttonText` a trailing button of its own; with neither it does not react to clicks.
SettingsRow {
    id: item
    property bool tappable: false
    property string buttonText: ""
    signal tapped()
    signal buttonClicked()

    Layout.fillWidth: true
    clickable: tappable && buttonText === ""
    onClicked: if (tappable) item.tapped()

    FluButton {
        objectName: item.objectName !== "" ? item.objectName + "Button" : ""
        visible: item.buttonText !== ""
        text: item.buttonText
        Accessible.name: item.buttonText
        onClicked: item.buttonClicked()
    }
    FluIcon {
        visible: item.tappable && item.buttonText === ""
        iconSource: 0xE5CC
        iconSize: 20
        iconColor: FluTheme.fontPrimaryColor
        Layout.rightMargin: 8
    }
}
