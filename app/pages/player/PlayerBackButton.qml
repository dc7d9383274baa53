import QtQuick
import Zelvo.Fluent
import ZelvoApp

// Back arrow on a round, half-transparent disc: leaves the player page.
FluIconButton {
    objectName: "playerBackButton"
    text: S.playerBack
    iconSource: 0xE5C4   // arrow_back
    iconSize: 24
    iconColor: "#F8F8F8"
    implicitWidth: 48
    implicitHeight: 48
    radius: 24
    normalColor: Qt.rgba(0, 0, 0, 0.35)
    hoverColor: Qt.rgba(0.2, 0.2, 0.2, 0.5)
    pressedColor: Qt.rgba(0.3, 0.3, 0.3, 0.5)
    onClicked: Router.pop()
}
