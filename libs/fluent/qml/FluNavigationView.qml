import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zelvo.Fluent

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// A navigation pane beside a content area. The pane is compact (glyphs only, 48 wide) while closed and
// `openPaneWidth` wide while open; it holds the fixed `items` (FluPaneItem, FluPaneItemSeparator,
// FluPaneItemHeader), then a scrolling part made from `scrollItem`, then `footerItems` at the bottom.
// `currentIndex` counts the FluPaneItem entries of `items`; footer entries are actions and select
// nothing. The content goes into the default property.
Item {
    id: control

    property list<QtObject> items
    property list<QtObject> footerItems
    property Component scrollItem: null
    property int currentIndex: -1
    property bool paneOpen: true
    property int openPaneWidth: 256
    property int compactPaneWidth: 48
    // True while the pane's width moves between its compact and its open width.
    readonly property bool paneAnimating: pane.width !== (paneOpen ? openPaneWidth : compactPaneWidth)
    property bool showToggle: true
    property string openPaneText: qsTr("Open Navigation")
    property string closePaneText: qsTr("Close Navigation")
    default property alias content: contentArea.data

    signal paneToggled(bool open)

    function _selectableIndex(entry) {
        let n = 0
        for (let i = 0; i < items.length; ++i) {
            if (items[i] === entry)
                return n
            if (_isPaneItem(items[i]))
                ++n
        }
        return -1
    }
    function _isPaneItem(entry) { return entry && entry.tap !== undefined && entry.icon !== undefined }
    function _isHeader(entry) { return entry && entry.tap === undefined && entry.title !== undefined }
    function _activate(entry, selectable) {
        if (!entry || entry.disabled)
            return
        if (selectable)
            control.currentIndex = _selectableIndex(entry)
        if (typeof entry.onTapListener === "function")
            entry.onTapListener()
        entry.tap()
    }

    component PaneEntry: Item {
        id: entryRoot
        property QtObject entry
        property bool selectable: true
        readonly property bool paneItem: control._isPaneItem(entry)
        readonly property bool header: control._isHeader(entry)
        readonly property bool selected: selectable && paneItem && control._selectableIndex(entry) === control.currentIndex
        visible: entry && entry.visible && !(header && !control.paneOpen) // qmllint disable type
        width: parent ? parent.width : 0
        height: !visible ? 0 : paneItem ? 40 : header ? 30 + entry.spacing : 1 + 2 * entry.spacing // qmllint disable type

        Rectangle {
            visible: !entryRoot.paneItem && !entryRoot.header
            anchors.verticalCenter: parent.verticalCenter
            x: 8
            width: parent.width - 16
            height: 1
            color: FluTheme.dividerColor
        }
        FluText {
            visible: entryRoot.header
            x: 16
            y: 8
            text: entryRoot.header ? entryRoot.entry.title : "" // qmllint disable type
            font: FluTextStyle.BodyStrong
            color: FluTheme.fontSecondaryColor
        }
        // Only an item has a button: separators and headers make none.
        Loader {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            anchors.topMargin: 2
            anchors.bottomMargin: 2
            active: entryRoot.paneItem
            sourceComponent: T.ItemDelegate {
                id: delegate
                focusPolicy: Qt.TabFocus
                hoverEnabled: true
                enabled: entryRoot.paneItem && !entryRoot.entry.disabled // qmllint disable type
                text: entryRoot.paneItem ? entryRoot.entry.title : "" // qmllint disable type
                Accessible.role: Accessible.PageTab
                Accessible.name: text
                onClicked: control._activate(entryRoot.entry, entryRoot.selectable)
                background: Rectangle {
                    radius: 4
                    color: entryRoot.selected ? FluTheme.itemCheckColor
                                              : (delegate.pressed ? FluTheme.itemPressColor
                                                                  : (delegate.hovered ? FluTheme.itemHoverColor : FluTheme.itemNormalColor))
                    Rectangle {
                        visible: entryRoot.selected
                        width: 3
                        height: 18
                        radius: 1.5
                        x: 0
                        anchors.verticalCenter: parent.verticalCenter
                        color: FluTheme.primaryColor
                    }
                    FluFocusRectangle {
                        visible: delegate.activeFocus
                        radius: 4
                    }
                }
                contentItem: Item {
                    FluIcon {
                        x: (control.compactPaneWidth - 8 - width) / 2
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        iconSize: 16
                        iconSource: entryRoot.paneItem ? entryRoot.entry.icon : 0 // qmllint disable type
                        iconColor: FluTheme.fontPrimaryColor
                    }
                    FluText {
                        x: control.compactPaneWidth
                        width: parent.width - x - 8
                        anchors.verticalCenter: parent.verticalCenter
                        visible: control.paneOpen
                        text: delegate.text
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }

    Rectangle {
        id: pane
        objectName: "pane"
        width: control.paneOpen ? control.openPaneWidth : control.compactPaneWidth
        height: parent.height
        // Where the window is cleared with the pane's colour already, the pane draws no fill: an opaque
        // panel of the window's height would be rasterised again in every frame of anything moving
        // elsewhere in the window.
        readonly property color paneColor: FluTheme.dark ? Qt.rgba(32 / 255, 32 / 255, 32 / 255, 1) : Qt.rgba(243 / 255, 243 / 255, 243 / 255, 1)
        color: Window.window && Qt.colorEqual(Window.window.color, paneColor) ? "transparent" : paneColor
        clip: true
        Behavior on width {
            enabled: FluTheme.animationEnabled
            NumberAnimation { duration: 167; easing.type: Easing.OutCubic }
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            FluIconButton {
                visible: control.showToggle
                Layout.leftMargin: 4
                Layout.topMargin: 4
                Layout.preferredWidth: control.compactPaneWidth - 8
                Layout.preferredHeight: 36
                iconSource: FluentIcons.GlobalNavButton
                iconSize: 16
                text: control.paneOpen ? control.closePaneText : control.openPaneText
                onClicked: {
                    control.paneOpen = !control.paneOpen
                    control.paneToggled(control.paneOpen)
                }
            }
            Column {
                Layout.fillWidth: true
                Repeater {
                    model: control.items
                    delegate: PaneEntry { required property var modelData; entry: modelData }
                }
            }
            Flickable {
                objectName: "paneScrollPart"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                contentWidth: width
                contentHeight: scrollLoader.item ? scrollLoader.item.implicitHeight : 0 // qmllint disable type
                boundsBehavior: Flickable.StopAtBounds
                T.ScrollBar.vertical: FluScrollBar {}
                Loader {
                    id: scrollLoader
                    width: parent.width
                    sourceComponent: control.scrollItem
                }
            }
            Column {
                Layout.fillWidth: true
                Layout.bottomMargin: 4
                Repeater {
                    model: control.footerItems
                    delegate: PaneEntry { required property var modelData; entry: modelData; selectable: false }
                }
            }
        }
    }
    Rectangle {
        anchors.left: pane.right
        width: 1
        height: parent.height
        color: FluTheme.dividerColor
    }
    Item {
        id: contentArea
        anchors.left: pane.right
        anchors.leftMargin: 1
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        clip: true
    }
}
