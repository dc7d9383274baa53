import QtQuick

// A colour swatch: a 10 x 10 checkerboard of light grey (#CCCCCC) and white (a square is white when
// its row and column add up to an odd number), the colour as a filled circle over it, the whole cut
// to a circle. It paints again only when the colour differs from the last one painted.
Canvas {
    id: painter
    property color color: "transparent"
    property color _painted: "transparent"
    property bool _hasPainted: false

    onColorChanged: if (!_hasPainted || !Qt.colorEqual(color, _painted)) requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const side = Math.min(width, height)
        ctx.save()
        ctx.beginPath()
        ctx.arc(width / 2, height / 2, side / 2, 0, 2 * Math.PI)
        ctx.clip()
        const cell = side / 10
        for (let r = 0; r < 10; ++r) {
            for (let c = 0; c < 10; ++c) {
                ctx.fillStyle = (r + c) % 2 === 1 ? "#FFFFFF" : "#CCCCCC"
                ctx.fillRect((width - side) / 2 + c * cell, (height - side) / 2 + r * cell, cell + 0.5, cell + 0.5)
            }
        }
        ctx.beginPath()
        ctx.arc(width / 2, height / 2, height / 2, 0, 2 * Math.PI)
        ctx.fillStyle = Qt.rgba(color.r, color.g, color.b, color.a)
        ctx.fill()
        ctx.restore()
        _painted = color
        _hasPainted = true
    }
}
