import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// A tool tip centred above its parent.
T.ToolTip {
    id: control

    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: -implicitHeight - 3
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    margins: 6
    padding: 6
    font: FluTextStyle.Body
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: FluText {
        text: control.text
        font: control.font
        wrapMode: Text.Wrap
    }
    background: Rectangle {
        color: FluTheme.dark ? "#323232" : "#FFFFFF"
        radius: 3
        border.width: 1
        border.color: FluTheme.dark ? "#1C1C1C" : "#CCCCCC"
        FluShadow { radius: 3 }
    }
}
