import QtQuick
import Zelvo.Fluent

// The faint line between groups of a player menu's entries: 1 px of black at about a quarter
// opacity, 5 px in from the sides and 1 px of room above and below.
FluMenuSeparator {
    horizontalPadding: 5
    verticalPadding: 1
    contentItem: Rectangle {
        implicitWidth: 188
        implicitHeight: 1
        color: "#3c000000"
    }
}
