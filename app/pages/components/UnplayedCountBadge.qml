import QtQuick
import Zelvo.Fluent

// The unplayed-count disc of a poster: a 20-pixel pie whose watched share, from 12 o'clock
// clockwise, is drawn in the other shade of the accent and the rest in the accent, with the count of
// unplayed items in its centre, shrunk to fit.
Item {
    id: badge
    property int count: 0
    // Watched share 0..1.
    property real fraction: 0
    readonly property color accent: FluTheme.accentColor.normal
    readonly property color watched: FluTheme.dark ? FluTheme.accentColor.lighter : FluTheme.accentColor.darker

    width: 20
    height: 20

    Canvas {
        id: pie
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const r = width / 2
            const start = -Math.PI / 2
            const split = start + 2 * Math.PI * badge.fraction
            ctx.fillStyle = badge.accent
            ctx.beginPath()
            ctx.moveTo(r, r)
            ctx.arc(r, r, r, split, start + 2 * Math.PI, false)
            ctx.closePath()
            ctx.fill()
            if (badge.fraction > 0) {
                ctx.fillStyle = badge.watched
                ctx.beginPath()
                ctx.moveTo(r, r)
                ctx.arc(r, r, r, start, split, false)
                ctx.closePath()
                ctx.fill()
            }
        }
    }
    onFractionChanged: pie.requestPaint()
    onAccentChanged: pie.requestPaint()
    onWatchedChanged: pie.requestPaint()

    Text {
        objectName: "unplayedCountText"
        anchors.fill: parent
        anchors.margins: 3
        text: String(badge.count)
        textFormat: Text.PlainText
        color: "#FFFFFF"
        font.pixelSize: 12
        font.bold: true
        minimumPixelSize: 6
        fontSizeMode: Text.Fit
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
