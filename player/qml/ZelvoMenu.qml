pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// The pop-up menu of the control bar. Entries are laid out in one column inside a flickable that
// scrolls only when the menu is taller than its window. Up and Down move over the entries that show
// and can be chosen (round from the last to the first; Up first goes to the last entry, the one
// next to the button the menu opens above), Return, Enter or Space choose the highlighted one.
//
// Entries keep the order in which they are declared: plain entries, sub-menus, and the entries of
// an Instantiator declared among them, at the Instantiator's place and in its order. Entries made
// from a model come from such an Instantiator, never from a Repeater: Qt's menu takes entries in
// the order they are made, and a Loader that makes the menu in the background makes a model's
// entries last first, after or between the declared ones. So the menu puts every entry in place
// itself once it is complete and whenever one of its Instantiators adds an entry.
T.Menu {
    id: control

    property bool animationEnabled: true

    // A press outside closes the menu and does nothing else: the picture under it does not pause.
    modal: true
    dim: false

    // The entries in declared order (see above).
    function _declaredEntries() {
        const made = new Set()
        const data = control.contentData
        for (let i = 0; i < data.length; ++i) {
            if (data[i] instanceof Instantiator) {
                for (let k = 0; k < data[i].count; ++k)
                    made.add(data[i].objectAt(k))
            }
        }
        const entries = []
        for (let i = 0; i < data.length; ++i) {
            const element = data[i]
            if (element instanceof Instantiator) {
                for (let k = 0; k < element.count; ++k) {
                    const entry = element.objectAt(k)
                    if (entry instanceof Item)
                        entries.push(entry)
                }
            } else if (element instanceof Item && !made.has(element)) {
                entries.push(element)
            }
        }
        return entries
    }

    function _indexOf(entry) {
        for (let i = 0; i < control.count; ++i) {
            if (control.itemAt(i) === entry)
                return i
        }
        return -1
    }

    function _arrange() {
        const entries = _declaredEntries()
        for (let i = 0; i < entries.length; ++i) {
            const at = _indexOf(entries[i])
            if (at < 0)
                control.insertItem(i, entries[i])
            else if (at !== i)
                control.moveItem(at, i)
        }
    }

    // An entry its Instantiator takes back leaves the menu at once; the Instantiator destroys it.
    function _takeBack(index, entry) {
        const at = _indexOf(entry)
        if (at >= 0)
            control.takeItem(at)
    }

    Component.onCompleted: {
        const data = control.contentData
        for (let i = 0; i < data.length; ++i) {
            if (data[i] instanceof Instantiator) {
                data[i].objectAdded.connect(control._arrange)
                data[i].objectRemoved.connect(control._takeBack)
            }
        }
        _arrange()
    }

    margins: 0
    overlap: 1
    spacing: 0
    topPadding: 2
    bottomPadding: 2
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    // Closed, the keyboard focus goes back where it was.
    readonly property FluPopupFocus _focusKeeper: FluPopupFocus { popup: control }

    delegate: ZelvoMenuItem {}

    enter: Transition {
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: FluTheme.animationEnabled && control.animationEnabled ? 83 : 0
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "opacity"
            from: 1
            to: 0
            duration: FluTheme.animationEnabled && control.animationEnabled ? 83 : 0
        }
    }

    contentItem: Flickable {
        objectName: "flickable"
        implicitWidth: column.implicitWidth
        implicitHeight: column.height
        contentWidth: width
        contentHeight: column.height
        clip: true
        interactive: Window.window !== null
                     && column.height + control.topPadding + control.bottomPadding > Window.height
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: FluScrollBar {}
        // The keys come here while no entry has the focus (the menu just opened) too.
        focus: true
        Keys.onUpPressed: (event) => { event.accepted = FluTools.stepMenu(control, false) }
        Keys.onDownPressed: (event) => { event.accepted = FluTools.stepMenu(control, true) }

        Column {
            id: column
            width: parent.width
            Repeater {
                model: control.contentModel
            }
        }
    }

    background: Rectangle {
        implicitWidth: 150
        implicitHeight: 36
        radius: 10
        border.width: 1
        color: FluTheme.dark ? Qt.rgba(45 / 255, 45 / 255, 45 / 255, 1) : Qt.rgba(252 / 255, 252 / 255, 252 / 255, 1)
        border.color: FluTheme.dark ? Qt.rgba(26 / 255, 26 / 255, 26 / 255, 1) : Qt.rgba(191 / 255, 191 / 255, 191 / 255, 1)
        FluShadow { radius: 10 }
    }

    T.Overlay.modal: Rectangle {
        color: FluTools.withOpacity(control.palette.shadow, 0.5)
    }
    T.Overlay.modeless: Rectangle {
        color: FluTools.withOpacity(control.palette.shadow, 0.12)
    }
}
