import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// A menu flyout of FluMenuItem entries (FluMenuSeparator between groups), opened at a point with
// `popup(x, y)` or below its parent with `open()`. Choosing an entry closes it; Escape and a press
// outside close it too. Up and Down move over the entries that show (round from the last to the
// first), Return, Enter or Space choose the highlighted one.
T.Menu {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    margins: 0
    padding: 4
    overlap: 1
    font: FluTextStyle.Body
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

    // Closed, the keyboard focus goes back where it was.
    readonly property FluPopupFocus _focusKeeper: FluPopupFocus { popup: control }

    delegate: FluMenuItem {}

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: FluTheme.animationEnabled ? 83 : 0 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: FluTheme.animationEnabled ? 83 : 0 }
    }
    contentItem: ListView {
        // As wide as the widest entry, so that no text is cut.
        implicitWidth: {
            let widest = 0
            for (let i = 0; i < control.count; ++i) {
                const entry = control.itemAt(i)
                if (entry)
                    widest = Math.max(widest, entry.implicitWidth)
            }
            return widest
        }
        implicitHeight: contentHeight
        model: control.contentModel
        interactive: Window.window ? contentHeight + control.topPadding + control.bottomPadding > Window.window.height : false
        clip: true
        currentIndex: control.currentIndex
        // The keys come here while no entry has the focus (the menu just opened) too.
        focus: true
        Keys.onUpPressed: (event) => { event.accepted = FluTools.stepMenu(control, false) }
        Keys.onDownPressed: (event) => { event.accepted = FluTools.stepMenu(control, true) }
        T.ScrollIndicator.vertical: T.ScrollIndicator {}
        // A popup is no item: its list carries the menu's role and title.
        Accessible.role: Accessible.PopupMenu
        Accessible.name: control.title
    }
    background: Rectangle {
        implicitWidth: 160
        implicitHeight: 36
        radius: 6
        color: FluTheme.dark ? Qt.rgba(45 / 255, 45 / 255, 45 / 255, 1) : Qt.rgba(249 / 255, 249 / 255, 249 / 255, 1)
        border.width: 1
        border.color: FluTheme.dark ? Qt.rgba(26 / 255, 26 / 255, 26 / 255, 1) : Qt.rgba(191 / 255, 191 / 255, 191 / 255, 1)
        FluShadow { radius: 6; elevation: 8; color: "#000000" }
    }
}
