import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// A list whose rows the user reorders by dragging: pressing a row's drag handle starts a drag at
// once, a long press anywhere on the row starts one too. The dragged row follows the pointer; on the
// drop the list emits `moveRequested(from, to)` and the model moves the row (the list animates
// moves, insertions and removals). The list changes nothing itself.
//
//     FluReorderableList {
//         model: myModel
//         rowDelegate: Component { Item { property int index; property var rowModel; ... } }
//         onMoveRequested: (from, to) => myModel.move(from, to)
//     }
// The row delegate is shown right of the handle (`handleWidth`, glyph U+E25D) and gets `index` and
// `rowModel` (the row's roles) when it declares them as plain properties; `handleColorOf(index)`
// tints the handle.
ListView {
    id: control

    property Component rowDelegate
    property real handleWidth: 40
    property int handleIconSize: 22
    property var handleColorOf: function(index) { return FluTheme.fontPrimaryColor }
    property string handleText: qsTr("Drag to reorder")
    property int longPressMs: 500
    readonly property int draggingIndex: _dragFrom

    property int _dragFrom: -1
    property int _dragTo: -1

    signal moveRequested(int from, int to)

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    interactive: _dragFrom < 0
    T.ScrollBar.vertical: FluScrollBar {}

    move: Transition { NumberAnimation { properties: "y"; duration: FluTheme.animationEnabled ? 167 : 0; easing.type: Easing.OutCubic } }
    displaced: Transition { NumberAnimation { properties: "y"; duration: FluTheme.animationEnabled ? 167 : 0; easing.type: Easing.OutCubic } }
    add: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: FluTheme.animationEnabled ? 167 : 0 } }
    remove: Transition { NumberAnimation { property: "opacity"; to: 0; duration: FluTheme.animationEnabled ? 167 : 0 } }

    function _startDrag(index) {
        control._dragFrom = index
        control._dragTo = index
    }
    function _moveDrag(row, yInRow) {
        const y = row.y + yInRow - control.contentY + control.contentY
        const at = control.indexAt(10, Math.max(0, Math.min(control.contentHeight - 1, y)))
        if (at >= 0)
            control._dragTo = at
    }
    function _endDrag() {
        const from = control._dragFrom, to = control._dragTo
        control._dragFrom = -1
        control._dragTo = -1
        if (from >= 0 && to >= 0 && from !== to)
            control.moveRequested(from, to)
    }

    delegate: Item {
        id: row
        required property int index
        required property var model
        width: ListView.view ? ListView.view.width : 0
        implicitHeight: body.implicitHeight
        height: implicitHeight
        z: control._dragFrom === index ? 2 : 1
        objectName: "reorderRow_" + index

        Rectangle {
            id: body
            objectName: "reorderRowBody"
            width: row.width
            implicitHeight: Math.max(40, loader.implicitHeight)
            height: implicitHeight
            y: control._dragFrom === row.index ? dragArea.dragOffset : 0
            color: control._dragFrom === row.index ? FluTheme.itemCheckColor : "transparent"
            radius: 4

            // Long press anywhere on the row.
            MouseArea {
                id: longPressArea
                anchors.fill: parent
                pressAndHoldInterval: control.longPressMs
                property real pressY: 0
                property bool dragging: false
                onPressed: (mouse) => { pressY = mouse.y; mouse.accepted = true }
                onPressAndHold: { dragging = true; dragArea.dragOffset = 0; control._startDrag(row.index) }
                onPositionChanged: (mouse) => {
                    if (!dragging) return
                    dragArea.dragOffset = mouse.y - pressY
                    control._moveDrag(row, mouse.y)
                }
                onReleased: { if (dragging) { dragging = false; control._endDrag() } }
                onCanceled: { if (dragging) { dragging = false; control._endDrag() } }
            }
            FluIcon {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: control.handleWidth
                iconSource: 0xE25D
                iconSize: control.handleIconSize
                iconColor: control.handleColorOf(row.index)
            }
            // The handle: a press starts the drag at once.
            MouseArea {
                id: dragArea
                objectName: "reorderHandle"
                width: control.handleWidth
                height: parent.height
                cursorShape: Qt.SizeAllCursor
                property real dragOffset: 0
                property real pressY: 0
                Accessible.role: Accessible.Button
                Accessible.name: control.handleText
                onPressed: (mouse) => { pressY = mouse.y; dragOffset = 0; control._startDrag(row.index) }
                onPositionChanged: (mouse) => {
                    dragOffset = mouse.y - pressY
                    control._moveDrag(row, mouse.y)
                }
                onReleased: control._endDrag()
                onCanceled: control._endDrag()
            }
            Loader {
                id: loader
                x: control.handleWidth
                width: parent.width - control.handleWidth
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: control.rowDelegate
                onLoaded: {
                    if ("index" in item)
                        item.index = Qt.binding(() => row.index)
                    if ("rowModel" in item)
                        item.rowModel = Qt.binding(() => row.model)
                }
            }
        }
    }
    // Where the row will land.
    Rectangle {
        visible: control._dragFrom >= 0 && control._dragTo >= 0 && control._dragTo !== control._dragFrom
        parent: control.contentItem
        x: 0
        width: control.width
        height: 2
        color: FluTheme.primaryColor
        y: {
            const item = control.itemAtIndex(control._dragTo)
            if (!item) return 0
            return control._dragTo > control._dragFrom ? item.y + item.height - 1 : item.y - 1
        }
    }
}
