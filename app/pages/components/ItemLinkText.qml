import QtQuick
import Zelvo.Fluent

// One name of a link line: plain text, underlined, the hand pointer; a click (or Enter / Space when
// it has the keyboard focus) emits `activated`.
FluText {
    id: link

    signal activated()

    textFormat: Text.PlainText
    font.underline: true
    activeFocusOnTab: true
    Accessible.role: Accessible.Link
    Accessible.name: link.text
    Accessible.onPressAction: link.activated()
    Keys.onReturnPressed: link.activated()
    Keys.onSpacePressed: link.activated()

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: link.activated()
    }
    FluFocusRectangle {
        visible: link.activeFocus
        radius: 2
    }
}
