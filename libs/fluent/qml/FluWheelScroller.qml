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

    onWheel: (wheel) => {
        if (!flickable) {
            wheel.accepted = false
            return
        }
        const pixel = horizontal ? (wheel.pixelDelta.x !== 0 ? wheel.pixelDelta.x : wheel.pixelDelta.y)
                                 : wheel.pixelDelta.y
        if (pixel !== 0) {
            scrollBy(-pixel, false)
            return
        }
        const angle = horizontal ? (wheel.angleDelta.x !== 0 ? wheel.angleDelta.x : wheel.angleDelta.y)
                                 : wheel.angleDelta.y
        if (angle === 0) {
            wheel.accepted = false
            return
        }
        scrollBy(-angle / 120 * stepSize, true)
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
