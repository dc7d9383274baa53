import QtQuick
import Zelvo.Fluent

// Two lines of a track entry: the track's title and, when there is one, a second line in the caption
// style. Both come from the media and are shown as plain text.
Column {
    id: root

    property string title: ""
    property string subtitle: ""

    spacing: 2

    FluText {
        objectName: "trackTitle"
        width: root.width - root.leftPadding - root.rightPadding
        text: root.title
        textFormat: Text.PlainText
        font: FluTextStyle.Body
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
    }
    FluText {
        objectName: "trackSubtitle"
        width: root.width - root.leftPadding - root.rightPadding
        visible: root.subtitle.length > 0
        text: root.subtitle
        textFormat: Text.PlainText
        font: FluTextStyle.Caption
        color: FluTheme.fontSecondaryColor
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
    }
}
