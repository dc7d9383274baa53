pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// A modal popup centred in its window, fading in and out (83 ms) while animations are on.
// `pressedOutside` tells of a press beside the popup (outside its background) while it is open and
// `watchOutsidePresses`, once the press has been delivered; a press inside it (on one of its fields
// too) never counts, nor one on the window's caption buttons, which stay usable.
T.Popup {
    id: popup

    signal pressedOutside()
    // Whether presses beside the popup count; false while a popup of its own is open above it (the
    // press is that popup's), decided when the press comes.
    property bool watchOutsidePresses: true

    // Closed, the keyboard focus goes back where it was.
    readonly property FluPopupFocus _focusKeeper: FluPopupFocus { popup: popup }

    property FluPressWatcher _presses: FluPressWatcher {
        item: popup.background
        active: popup.opened && popup.watchOutsidePresses
        onPressedOutside: popup.pressedOutside()
    }

    parent: T.Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 0
    modal: true
    dim: true
    closePolicy: T.Popup.NoAutoClose

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: FluTheme.animationEnabled ? 83 : 0 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: FluTheme.animationEnabled ? 83 : 0 }
    }
    background: Rectangle {
        radius: 5
        color: FluTheme.dark ? Qt.rgba(43 / 255, 43 / 255, 43 / 255, 1) : "#FFFFFF"
        border.width: 1
        border.color: FluTheme.dark ? Qt.rgba(26 / 255, 26 / 255, 26 / 255, 1) : Qt.rgba(191 / 255, 191 / 255, 191 / 255, 1)
        FluShadow { radius: 5 }
    }
    // The shade takes the presses beside the popup, but not those on the window's caption buttons
    // (minimise, maximise, close): they act while the popup is open.
    T.Overlay.modal: Rectangle {
        id: shade
        color: FluTools.withOpacity(popup.palette.shadow, 0.5)
        containmentMask: FluModalShadeMask { shade: shade }
    }
    T.Overlay.modeless: Rectangle {
        color: FluTools.withOpacity(popup.palette.shadow, 0.12)
    }
}
