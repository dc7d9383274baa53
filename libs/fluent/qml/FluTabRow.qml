import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// A row of tabs named by `model` (a list of texts); the tab at `currentIndex` is drawn strong with an
// accent bar under it. Clicking a tab makes it current and emits `tabClicked`; Left and Right move
// between tabs while the row has focus. The row scrolls sideways when its tabs do not fit.
// `tabIcon` (optional) is drawn left of each tab's text (a tab whose icon is 0 wide has none); the
// loaded item reads its tab through `parent.tabIndex` and `parent.tabData` (the model entry).
Item {
    id: control

    property var model: []
    property int currentIndex: 0
    property int spacing: 4
    property Component tabIcon: null
    readonly property int count: repeater.count

    signal tabClicked(int index)

    implicitWidth: tabs.implicitWidth
    implicitHeight: 40
    activeFocusOnTab: true
    Accessible.role: Accessible.PageTabList
    // Focused, the row is read as its current tab (Left and Right choose another).
    Accessible.name: model && currentIndex >= 0 && currentIndex < model.length ? String(model[currentIndex]) : ""

    function tabAt(index) { return repeater.itemAt(index) }
    function _select(index) {
        if (index < 0 || index >= repeater.count)
            return
        control.currentIndex = index
        control.tabClicked(index)
        const tab = repeater.itemAt(index)
        if (tab)
            flick.contentX = Math.max(0, Math.min(tab.x + tab.width / 2 - flick.width / 2, flick.contentWidth - flick.width))
    }

    Keys.onLeftPressed: _select(currentIndex - 1)
    Keys.onRightPressed: _select(currentIndex + 1)

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: tabs.implicitWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentWidth > width
        // Only a row wider than its place scrolls and so needs its clip: a clip splits the window's
        // draw into more batches in every frame of anything moving elsewhere.
        clip: interactive
        Behavior on contentX {
            enabled: FluTheme.animationEnabled
            NumberAnimation { duration: 167; easing.type: Easing.OutCubic }
        }

        Row {
            id: tabs
            height: parent.height
            spacing: control.spacing
            Repeater {
                id: repeater
                model: control.model
                delegate: T.AbstractButton {
                    id: tab
                    required property int index
                    required property var modelData
                    readonly property bool current: index === control.currentIndex
                    height: tabs.height
                    text: String(modelData)
                    hoverEnabled: true
                    focusPolicy: Qt.NoFocus
                    font: current ? FluTextStyle.BodyStrong : FluTextStyle.Body
                    leftPadding: 12
                    rightPadding: 12
                    implicitWidth: content.implicitWidth + leftPadding + rightPadding
                    Accessible.role: Accessible.PageTab
                    Accessible.name: text
                    Accessible.selectable: true
                    Accessible.selected: current
                    onClicked: control._select(index)
                    background: Rectangle {
                        radius: 4
                        color: tab.pressed ? FluTheme.itemPressColor : (tab.hovered ? FluTheme.itemHoverColor : FluTheme.itemNormalColor)
                        Rectangle {
                            visible: tab.current
                            width: Math.min(24, parent.width - 8)
                            height: 3
                            radius: 1.5
                            anchors.horizontalCenter: parent.horizontalCenter
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: 2
                            color: FluTheme.primaryColor
                        }
                        FluFocusRectangle {
                            visible: control.activeFocus && tab.current
                            radius: 4
                        }
                    }
                    contentItem: Item {
                        id: content
                        implicitWidth: (icon.width > 0 ? icon.width + 6 : 0) + label.implicitWidth
                        implicitHeight: label.implicitHeight
                        Loader {
                            id: icon
                            readonly property int tabIndex: tab.index
                            readonly property var tabData: tab.modelData
                            active: control.tabIcon !== null
                            sourceComponent: control.tabIcon
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        FluText {
                            id: label
                            x: icon.width > 0 ? icon.width + 6 : 0
                            width: parent.width - x
                            height: parent.height
                            text: tab.text
                            font: tab.font
                            color: tab.current ? FluTheme.fontPrimaryColor : FluTheme.fontSecondaryColor
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
            }
        }
    }
}
