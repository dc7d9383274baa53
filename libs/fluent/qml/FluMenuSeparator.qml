import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// A line between groups of entries in a FluMenu.
T.MenuSeparator {
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    verticalPadding: 4
    horizontalPadding: 0
    contentItem: Rectangle {
        implicitWidth: 150
        implicitHeight: 1
        color: FluTheme.dividerColor
    }
}
