pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// Previous and next arrows over a horizontal row (its child, also given as `flickable`): shown while
// the pointer is over the row and the row can move that way, fading in and out in 100 ms. A click
// moves the row by 0.6 of its width in 500 ms (at the ends a little beyond, settling back onto the
// end); clicks closer than 300 ms to the last accepted one are ignored. `nextAction` and
// `previousAction`, when given, replace the scrolling (a carousel turns pages with them).
// The insets place the arrows: left of the previous one, right of the next one, and below both
// (rows pass their caption height so the arrows centre on the pictures).
//
// The wheel over the row: a horizontal wheel, or Shift with the vertical one, moves the row while it
// can still move that way; a plain vertical step, and a step the row cannot follow (its tiles fit,
// or it is at that end), is left to the page beneath, which scrolls. Pages that hold rows therefore
// take their own wheel beneath their content (`FluWheelScroller.underContent`).
Item {
    id: control

    default property alias content: holder.data
    property Flickable flickable: null
    // The row's eased scroller, also for moves of the row's own (bringing a tile to the middle).
    readonly property FluWheelScroller scroller: wheel
    property real leftInset: 16
    property real rightInset: 16
    property real bottomInset: 0
    property var nextAction: null
    property var previousAction: null
    property string previousText: qsTr("Previous")
    property string nextText: qsTr("Next")

    readonly property bool hovering: hover.hovered
    readonly property bool canScrollPrevious: previousAction ? true
        : flickable ? scrollState.canScrollPrevious(flickable.contentX, _minExtent) : false
    readonly property bool canScrollNext: nextAction ? true
        : flickable ? scrollState.canScrollNext(flickable.contentX, _maxExtent) : false

    readonly property real _minExtent: flickable ? flickable.originX - flickable.leftMargin : 0
    readonly property real _maxExtent: flickable
        ? Math.max(_minExtent, _minExtent + flickable.contentWidth + flickable.leftMargin + flickable.rightMargin
                   - flickable.width)
        : 0

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    function scrollNext() {
        if (!scrollState.acceptClick())
            return
        if (nextAction) {
            nextAction() // qmllint disable type
            return
        }
        if (flickable)
            wheel.animateTo(scrollState.nextTarget(flickable.contentX, _maxExtent, flickable.width), 500)
    }
    function scrollPrevious() {
        if (!scrollState.acceptClick())
            return
        if (previousAction) {
            previousAction() // qmllint disable type
            return
        }
        if (flickable)
            wheel.animateTo(scrollState.previousTarget(flickable.contentX, _minExtent, flickable.width), 500)
    }

    ListScrollState { id: scrollState }

    HoverHandler { id: hover }

    Item {
        id: holder
        anchors.fill: parent
    }

    FluWheelScroller {
        id: wheel
        flickable: control.flickable
        anchors.fill: parent
        horizontal: true
        nested: true
    }

    component Arrow: T.AbstractButton {
        id: arrow
        property int glyph
        property bool shown
        width: 40
        height: 72
        padding: 0
        hoverEnabled: true
        focusPolicy: Qt.NoFocus
        visible: shown && opacity > 0
        opacity: shown && control.hovering ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 100 } }
        Accessible.role: Accessible.Button
        Accessible.name: text
        background: Rectangle {
            radius: 8
            color: FluTheme.dark ? Qt.rgba(44 / 255, 44 / 255, 44 / 255, arrow.pressed ? 0.8 : 0.92)
                                 : Qt.rgba(252 / 255, 252 / 255, 252 / 255, arrow.pressed ? 0.8 : 0.92)
            border.color: FluTheme.dividerColor
            border.width: 1
        }
        contentItem: FluIcon {
            iconSource: arrow.glyph
            iconSize: 40
            iconColor: FluTheme.fontPrimaryColor
        }
    }

    Arrow {
        objectName: "previousArrow"
        glyph: 0xE5CB
        text: control.previousText
        shown: control.canScrollPrevious
        x: control.leftInset
        y: (control.height - control.bottomInset - height) / 2
        onClicked: control.scrollPrevious()
    }
    Arrow {
        objectName: "nextArrow"
        glyph: 0xE5CC
        text: control.nextText
        shown: control.canScrollNext
        x: control.width - control.rightInset - width
        y: (control.height - control.bottomInset - height) / 2
        onClicked: control.scrollNext()
    }
}
