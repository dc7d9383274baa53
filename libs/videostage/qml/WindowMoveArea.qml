import QtQuick
import Zelvo.VideoStage

// A strip that moves its window by the window manager once the pointer moves with the button held.
// A press alone starts nothing, so a double click still reaches the strip (the title bar maximises
// on it) and a click on it is only a click.
MouseArea {
    id: area
    objectName: "windowMoveArea"

    property point _pressedAt: Qt.point(0, 0)
    property bool _moving: false

    acceptedButtons: Qt.LeftButton
    onPressed: (mouse) => {
        area._pressedAt = Qt.point(mouse.x, mouse.y)
        area._moving = false
    }
    onPositionChanged: (mouse) => {
        if (!area.pressed || area._moving)
            return
        if (mouse.x !== area._pressedAt.x || mouse.y !== area._pressedAt.y)
            area._moving = WindowSystem.startMove(area, area._pressedAt)
    }
}
