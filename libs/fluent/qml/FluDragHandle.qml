import QtQuick
import Zelvo.Fluent

// Picks up its row of a FluReorderList: `targetList` is the list, `targetRow` the delegate and `index` the row's
// position. Without `hold` it shows a gripper glyph and the drag starts at the press; with `hold` it
// draws nothing, the drag starts once the press was held for the list's `holdInterval`, and a
// shorter press is passed on as `tapped` (right button: `contextRequested`). `color` tints the glyph
// (e.g. red for a row in error); it falls back to the theme's secondary and, when the row can't be
// picked up, tertiary text colour.
MouseArea {
    id: control

    property Item targetList: null
    property Item targetRow: parent
    property int index: -1
    property bool hold: false
    property string text: qsTr("Drag to reorder")
    property color color: active ? FluTheme.fontSecondaryColor : FluTheme.fontTertiaryColor
    readonly property bool active: targetList !== null && targetList.canDrag(index) // qmllint disable type

    signal tapped(var mouse)
    signal contextRequested(real x, real y)

    implicitWidth: 24
    implicitHeight: 32
    enabled: hold || active
    acceptedButtons: hold ? (Qt.LeftButton | Qt.RightButton) : Qt.LeftButton
    pressAndHoldInterval: targetList ? targetList.holdInterval : 500 // qmllint disable type
    preventStealing: _dragging
    cursorShape: hold ? Qt.ArrowCursor : (active ? Qt.SizeVerCursor : Qt.ArrowCursor)
    hoverEnabled: !hold

    property bool _dragging: false
    property bool _held: false

    Accessible.role: hold ? Accessible.NoRole : Accessible.Grip
    Accessible.name: hold ? "" : text
    Accessible.ignored: hold

    function _listY(mouse) {
        return control.mapToItem(targetList, mouse.x, mouse.y).y
    }

    onPressed: (mouse) => {
        _held = false
        if (!hold && mouse.button === Qt.LeftButton && active)
            _dragging = targetList._begin(index, targetRow, _listY(mouse))
    }
    onPressAndHold: (mouse) => {
        if (!hold || mouse.button !== Qt.LeftButton)
            return
        _held = true
        if (active)
            _dragging = targetList._begin(index, targetRow, _listY(mouse))
    }
    onPositionChanged: (mouse) => { if (_dragging) targetList._update(_listY(mouse)) }
    onReleased: (mouse) => {
        if (_dragging) {
            _dragging = false
            targetList._end(true)
            return
        }
        if (!hold || _held || !containsMouse)
            return
        if (mouse.button === Qt.RightButton)
            control.contextRequested(mouse.x, mouse.y)
        else
            control.tapped(mouse)
    }
    onCanceled: {
        if (_dragging) {
            _dragging = false
            targetList._end(false) // qmllint disable type
        }
    }

    FluIcon {
        objectName: "dragHandleGlyph"
        visible: !control.hold
        anchors.centerIn: parent
        iconSource: 0xE945   // drag_indicator
        iconSize: 18
        iconColor: control.color
    }
}
