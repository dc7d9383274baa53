pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// A small drop-down: the chosen entry's title (and second line) on a button that opens a menu of
// every entry below it, exactly as wide as the button. Without a menu the same texts are plain.
// Entries are SelectorEntry records (title, subtitle, enabled, selected); a pick reports the entry's
// position.
Item {
    id: control

    property var entries: []
    property bool hasMenu: true
    property bool showSubtitle: true
    // What screen readers call the button (the row's label).
    property string label

    signal chosen(int index)

    readonly property int currentIndex: {
        for (let i = 0; i < entries.length; ++i) {
            if (entries[i].selected)
                return i
        }
        return -1
    }
    readonly property var current: currentIndex >= 0 ? entries[currentIndex] : null
    readonly property bool _twoLines: showSubtitle && current !== null && current.subtitle !== ""

    implicitHeight: current === null ? 0 : (_twoLines ? 48 : 32)
    visible: current !== null

    // The closed control: a button while it has a menu, plain text otherwise.
    Rectangle {
        id: button
        objectName: control.objectName + "_button"
        anchors.fill: parent
        radius: 4
        color: !control.hasMenu ? "transparent"
              : mouse.pressed ? FluTheme.itemPressColor
              : mouse.containsMouse ? FluTheme.itemHoverColor : FluTheme.itemNormalColor
        border.width: control.hasMenu ? 1 : 0
        border.color: FluTheme.dividerColor
        Accessible.role: control.hasMenu ? Accessible.ComboBox : Accessible.StaticText
        Accessible.name: control.label + " " + (control.current ? control.current.title : "")
        Accessible.onPressAction: if (control.hasMenu) menu.open()

        Column {
            anchors.left: parent.left
            anchors.right: arrow.left
            anchors.leftMargin: 8
            anchors.rightMargin: control.hasMenu ? 4 : 8
            anchors.verticalCenter: parent.verticalCenter
            FluText {
                objectName: control.objectName + "_title"
                width: parent.width
                text: control.current ? control.current.title : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            FluText {
                width: parent.width
                visible: control._twoLines
                text: control._twoLines ? control.current.subtitle : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: FluTheme.fontSecondaryColor
                font: FluTextStyle.Caption
            }
        }
        FluIcon {
            id: arrow
            anchors.right: parent.right
            anchors.rightMargin: control.hasMenu ? 6 : 0
            anchors.verticalCenter: parent.verticalCenter
            visible: control.hasMenu
            width: visible ? 16 : 0
            iconSource: FluentIcons.ChevronDown
            iconSize: 16
            iconColor: FluTheme.fontSecondaryColor
        }
        MouseArea {
            id: mouse
            anchors.fill: parent
            enabled: control.hasMenu
            hoverEnabled: true
            onClicked: menu.open()
        }
    }

    T.Popup {
        id: menu
        objectName: control.objectName + "_menu"
        // Below the button, as wide as it.
        y: control.height + 2
        width: control.width
        padding: 4
        focus: true
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        implicitHeight: Math.min(list.contentHeight + topPadding + bottomPadding,
                                 (control.Window.window ? control.Window.window.height : 600) * 0.6)
        contentItem: ListView {
            id: list
            clip: true
            model: control.entries
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.PopupMenu
            Accessible.name: control.label
            delegate: Rectangle {
                id: row
                objectName: control.objectName + "_entry_" + index
                required property selectorEntry modelData
                required property int index
                width: ListView.view.width
                height: Math.max(32, texts.implicitHeight + 12)
                radius: 4
                color: modelData.selected ? FluTheme.itemCheckColor
                      : rowMouse.containsMouse && modelData.enabled ? FluTheme.itemHoverColor : "transparent"
                Accessible.role: Accessible.MenuItem
                Accessible.name: modelData.title
                Accessible.checkable: true
                Accessible.checked: modelData.selected
                Accessible.onPressAction: row.pick()

                function pick() {
                    if (!modelData.enabled)
                        return
                    menu.close()
                    if (control.current !== null)
                        control.chosen(index)
                }

                // The mark of the chosen entry.
                Rectangle {
                    visible: row.modelData.selected
                    width: 3
                    height: 16
                    radius: 1.5
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    color: FluTheme.primaryColor
                }
                Column {
                    id: texts
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: 10
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    FluText {
                        width: parent.width
                        text: row.modelData.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        maximumLineCount: 2
                        color: row.modelData.enabled ? FluTheme.fontPrimaryColor : FluTheme.fontTertiaryColor
                    }
                    FluText {
                        width: parent.width
                        visible: text !== ""
                        text: row.modelData.subtitle
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        maximumLineCount: 2
                        font: FluTextStyle.Caption
                        color: row.modelData.enabled ? FluTheme.fontSecondaryColor : FluTheme.fontTertiaryColor
                    }
                }
                MouseArea {
                    id: rowMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: row.pick()
                }
            }
        }
        background: Rectangle {
            radius: 6
            color: FluTheme.dark ? Qt.rgba(45 / 255, 45 / 255, 45 / 255, 1) : Qt.rgba(249 / 255, 249 / 255, 249 / 255, 1)
            border.width: 1
            border.color: FluTheme.dark ? Qt.rgba(26 / 255, 26 / 255, 26 / 255, 1) : Qt.rgba(191 / 255, 191 / 255, 191 / 255, 1)
            FluShadow { radius: 6; elevation: 8; color: "#000000" }
        }
    }
}
