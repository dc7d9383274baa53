import QtQuick
import QtQuick.Templates as T

// The faint line between groups of a player menu's entries: 1 px of black at about a quarter
// opacity, 5 px in from the sides and 1 px of room above and below.
T.MenuSeparator {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 5
    verticalPadding: 1

    contentItem: Rectangle {
        implicitWidth: 188
        implicitHeight: 1
        color: "#3c000000"
    }
}
