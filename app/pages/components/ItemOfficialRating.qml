import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The item's official rating in a thin frame (caption style, secondary colour); empty without one.
Item {
    id: control

    property var item
    readonly property string rating: ItemBlocks.blockValues(control.item).officialRating || ""

    visible: rating !== ""
    implicitWidth: visible ? label.implicitWidth + 8 : 0
    implicitHeight: visible ? label.implicitHeight + 2 : 0

    // The frame keeps the text's size whatever room the block is given.
    Rectangle {
        id: frame
        width: label.implicitWidth + 8
        height: label.implicitHeight + 2
        radius: 4
        color: "transparent"
        border.width: 1
        border.color: FluTheme.fontSecondaryColor
    }
    FluText {
        id: label
        objectName: "officialRatingText"
        anchors.centerIn: frame
        text: control.rating
        textFormat: Text.PlainText
        font: FluTextStyle.Caption
        color: FluTheme.fontSecondaryColor
    }
}
