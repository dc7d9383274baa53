import QtQuick
import Zelvo.Fluent

// A list whose rows the user reorders by dragging. A row is picked up by a FluDragHandle inside its
// delegate: pressing the handle starts the drag at once; a handle with `hold: true` (usually one
// filling the row, beneath its contents) starts it after the press was held for `holdInterval`
// milliseconds and passes shorter presses on as clicks. The dragged row follows the pointer; the
// list does not change its model itself: on release it emits `moveRequested(from, to)` for a new
// position and the owner moves the row in its data. The first `lockedCount` rows neither move nor
// take a drop. While `reorderEnabled` is false no drag starts.
ListView {
    id: control

    property int lockedCount: 0
    property bool reorderEnabled: true
    property int holdInterval: 500
    // The row being dragged and where it would land (-1 while nothing is dragged).
    readonly property int dragIndex: _dragIndex
    readonly property int dropIndex: _dropIndex
    readonly property bool dragging: _dragIndex >= 0

    signal moveRequested(int from, int to)
    signal dragStarted(int index)

    property int _dragIndex: -1
    property int _dropIndex: -1
    property Item _dragItem: null
    property real _startY: 0
    property real _offset: 0

    boundsBehavior: Flickable.StopAtBounds
    // Flicked only when its rows do not fit.
    interactive: contentHeight > height
    // A row moved in the model slides to its new place.
    move: Transition { NumberAnimation { property: "y"; duration: FluTheme.animationEnabled ? 167 : 0; easing.type: Easing.OutCubic } }
    displaced: Transition { NumberAnimation { property: "y"; duration: FluTheme.animationEnabled ? 167 : 0; easing.type: Easing.OutCubic } }

    Translate { id: shift; y: control._offset }

    // Whether the row at `index` may be picked up now.
    function canDrag(index) {
        return reorderEnabled && index >= lockedCount && index < count
    }

    function _begin(index, row, listY) {
        if (!canDrag(index) || _dragIndex >= 0)
            return false
        _dragIndex = index
        _dropIndex = index
        _dragItem = row
        _startY = listY
        _offset = 0
        row.z = 10
        row.transform = [shift]
        dragStarted(index)
        return true
    }

    function _update(listY) {
        if (_dragIndex < 0 || !_dragItem)
            return
        const top = control.itemAtIndex(lockedCount)
        const minOffset = (top ? top.y : 0) - _dragItem.y
        const last = control.itemAtIndex(count - 1)
        const maxOffset = (last ? last.y + last.height - _dragItem.height : _dragItem.y) - _dragItem.y
        _offset = Math.max(minOffset, Math.min(maxOffset, listY - _startY))
        // The row whose band the dragged row's centre is in.
        const centre = _dragItem.y + _offset + _dragItem.height / 2
        let target = indexAt(width / 2, centre)
        if (target < 0)
            target = centre < 0 ? lockedCount : count - 1
        _dropIndex = Math.max(lockedCount, Math.min(count - 1, target))
    }

    function _end(drop) {
        if (_dragIndex < 0)
            return
        const from = _dragIndex
        const to = _dropIndex
        if (_dragItem) {
            _dragItem.transform = [] // qmllint disable property
            _dragItem.z = 0
        }
        _dragItem = null
        _dragIndex = -1
        _dropIndex = -1
        _offset = 0
        if (drop && to >= 0 && to !== from)
            moveRequested(from, to)
    }

    // Where the dragged row would land.
    Rectangle {
        objectName: "dropIndicator"
        visible: control._dragIndex >= 0 && control._dropIndex !== control._dragIndex
        readonly property Item target: visible ? control.itemAtIndex(control._dropIndex) : null
        x: 4
        width: control.width - 8
        height: 2
        radius: 1
        z: 20
        color: FluTheme.primaryColor
        // Declared inside the list, so in the coordinates of its rows.
        y: target ? (control._dropIndex > control._dragIndex ? target.y + target.height - 1 : target.y - 1) : 0
    }
}
