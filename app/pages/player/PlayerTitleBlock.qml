import QtQuick
import Zelvo.Fluent
import ZelvoApp

// What plays: an episode as its series and "S1:E2 - Name", anything else as its name and year.
Column {
    id: block
    required property PlayerScreenModel player
    objectName: "playerTitleBlock"
    spacing: 2

    FluText {
        objectName: "playerTitle"
        width: parent.width
        text: block.player.titleLine
        textFormat: Text.PlainText
        color: "#F8F8F8"
        font.pixelSize: 20
        font.bold: true
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    FluText {
        objectName: "playerSecondLine"
        width: parent.width
        visible: text !== ""
        text: block.player.secondLine
        textFormat: Text.PlainText
        color: "#DEDEDE"
        font.pixelSize: 16
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
