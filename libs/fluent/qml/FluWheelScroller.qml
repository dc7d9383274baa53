import QtQuick
import Zelvo.Fluent

// Eased mouse-wheel scrolling for a Flickable, ListView or GridView: each wheel step moves the view by
// `stepSize` per notch along its direction, animated with an ease-in-out curve, and steps that come
// while one runs add up. Put it beside the view, over it: `FluWheelScroller { flickable: list;
// anchors.fill: list }`. It takes no clicks and no hovering; on a horizontal view a vertical wheel
// scrolls sideways. Touchpads (pixel deltas) scroll at once, without easing. `animateTo` moves the view
// to an offset over a given time (row arrows, bringing a tile to the middle); a target past either end
// overshoots and then settles on that end, which a Flickable would not do by itself for an offset
// set from code.
//
// A page that holds rows scrolling the other way sets `underContent` (and needs no anchors): it then
// takes the steps that the items inside the page leave, so a row under the pointer gets the first
// say. Such a row sets `nested`: it keeps only the steps that go its way (for a row, a horizontal
// wheel, or Shift with the vertical one) and only while it can still move that way; a plain vertical
// step, or one past its end, goes on to the page.
MouseArea {
    id: control

    property Flickable flickable: null
    // Along x for a horizontal ListView, a top-to-bottom GridView or a Flickable that scrolls only
    // sideways, else along y.
    property bool horizontal: !flickable ? false
                              : flickable.orientation !== undefined ? flickable.orientation === ListView.Horizontal // qmllint disable type
                              : flickable.flow !== undefined ? flickable.flow === GridView.FlowTopToBottom
                              : flickable.flickableDirection === Flickable.HorizontalFlick
    property real stepSize: 120
    // The view lies on a page that scrolls the other way: see above.
    property bool nested: false
    // Listens beneath the view's content instead of over it: see above.
    property bool underContent: false
    property int duration: 300
    readonly property bool scrolling: animation.running
    // Where the running animation ends; wheel steps during it move this target.
    property real _target: 0

    acceptedButtons: Qt.NoButton
    hoverEnabled: false
    enabled: flickable !== null && flickable.interactive

    function _min() {
        return horizontal ? flickable.originX - flickable.leftMargin : flickable.originY - flickable.topMargin
    }
    function _max() {
        const extent = horizontal ? flickable.contentWidth + flickable.leftMargin + flickable.rightMargin - flickable.width
                                  : flickable.contentHeight + flickable.topMargin + flickable.bottomMargin - flickable.height
        return Math.max(_min(), _min() + extent)
    }
    // Moves the view by `pixels` (positive: towards the end), eased or at once.
    function scrollBy(pixels, eased) {
        if (!flickable)
            return
        const property = horizontal ? "contentX" : "contentY"
        const from = animation.running ? _target : flickable[property]
        const to = Math.max(_min(), Math.min(_max(), from + pixels))
        if (!eased || !FluTheme.animationEnabled || duration <= 0) {
            animation.stop()
            flickable[property] = to
            return
        }
        _target = to
        animation.stop()
        _settleAfter = false
        animation.duration = duration
        animation.easing.type = Easing.InOutQuad
        animation.property = property
        animation.from = flickable[property]
        animation.to = to
        animation.start()
    }

    // Moves the view to `offset` along its direction in `ms` milliseconds with an ease curve; a target
    // beyond the ends is reached and then brought back onto the nearest end.
    function animateTo(offset, ms) {
        if (!flickable)
            return
        const property = horizontal ? "contentX" : "contentY"
        animation.stop()
        _settleAfter = true
        if (!FluTheme.animationEnabled || ms <= 0) {
            flickable[property] = Math.max(_min(), Math.min(_max(), offset))
            _settleAfter = false
            return
        }
        _target = offset
        animation.property = property
        animation.from = flickable[property]
        animation.to = offset
        animation.duration = ms
        animation.easing.type = Easing.OutCubic
        animation.start()
    }
    property bool _settleAfter: false

    // The part of a step along the view's direction, in the wheel's units (positive: back towards
    // the start); 0 when the step is not the view's.
    function _along(delta, shift) {
        if (!nested)
            return horizontal ? (delta.x !== 0 ? delta.x : delta.y) : delta.y
        const x = shift && delta.x === 0 ? delta.y : delta.x
        const y = shift && delta.x === 0 ? 0 : delta.y
        const own = horizontal ? x : y
        const other = horizontal ? y : x
        return Math.abs(own) > Math.abs(other) ? own : 0
    }
    // Takes one wheel step (pixel and angle deltas, the keyboard modifiers), or leaves it to what
    // lies beneath: the result says whether it was taken.
    function _takeStep(pixelDelta, angleDelta, modifiers) {
        if (!flickable)
            return false
        const shift = (modifiers & Qt.ShiftModifier) !== 0
        const pixel = _along(pixelDelta, shift)
        const angle = pixel !== 0 ? 0 : _along(angleDelta, shift)
        if (pixel === 0 && angle === 0)
            return false
        const pixels = pixel !== 0 ? -pixel : -angle / 120 * stepSize
        if (nested) {
            // A step the view cannot follow is the page's.
            const from = animation.running ? _target : flickable[horizontal ? "contentX" : "contentY"]
            if (Math.max(_min(), Math.min(_max(), from + pixels)) === from)
                return false
        }
        scrollBy(pixels, pixel === 0)
        return true
    }

    onWheel: (wheel) => {
        wheel.accepted = !underContent && _takeStep(wheel.pixelDelta, wheel.angleDelta, wheel.modifiers)
    }

    // Beneath the content: inside the view's content under every item there (so a row on a page
    // gets a step first), over the part shown, and ahead of the view's own wheel handling. (A
    // pointer handler would make the item it sits on take every mouse button.)
    MouseArea {
        parent: control.underContent && control.flickable ? control.flickable.contentItem : control
        z: -1
        x: control.flickable ? control.flickable.contentX : 0
        y: control.flickable ? control.flickable.contentY : 0
        width: control.flickable ? control.flickable.width : 0
        height: control.flickable ? control.flickable.height : 0
        enabled: control.underContent && control.enabled
        acceptedButtons: Qt.NoButton
        onWheel: (wheel) => {
            wheel.accepted = control._takeStep(wheel.pixelDelta, wheel.angleDelta, wheel.modifiers)
        }
    }

    NumberAnimation {
        id: animation
        target: control.flickable
        duration: control.duration
        easing.type: Easing.InOutQuad
        onFinished: {
            if (!control._settleAfter || !control.flickable)
                return
            control._settleAfter = false
            const property = animation.property
            const now = control.flickable[property]
            const settled = Math.max(control._min(), Math.min(control._max(), now))
            if (settled === now)
                return
            animation.from = now
            animation.to = settled
            animation.duration = 150
            animation.easing.type = Easing.OutCubic
            control._target = settled
            animation.start()
        }
    }
}
