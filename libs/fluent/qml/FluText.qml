import QtQuick
import Zelvo.Fluent

// Text in the theme's colour and body style. Plain text unless the caller asks for more, so texts from a
// server or a user are never read as markup.
Text {
    color: enabled ? FluTheme.fontPrimaryColor : (FluTheme.dark ? Qt.rgba(131 / 255, 131 / 255, 131 / 255, 1)
                                                                : Qt.rgba(160 / 255, 160 / 255, 160 / 255, 1))
    font: FluTextStyle.Body
    textFormat: Text.PlainText
    renderType: FluTheme.nativeText ? Text.NativeRendering : Text.QtRendering
}
