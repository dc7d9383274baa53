import QtQuick
import Zelvo.Fluent

// The pieces of a main window shell: title bar with back button, title, search box and caption
// buttons; navigation pane with fixed items, a header, footer actions; an information bar and a
// content dialog.
Rectangle {
    id: shell
    width: 1000
    height: 620
    color: FluTheme.windowBackgroundColor

    property bool dark: false

    Component.onCompleted: {
        FluTheme.darkMode = dark ? FluThemeType.Dark : FluThemeType.Light
        FluTheme.accentColor = FluColors.Blue
        FluTheme.animationEnabled = false
        infoBar.showSuccess("Server added", 0)
        infoBar.showError("Login expired, please log in again", 0)
    }

    // Popups open once the page is in a window.
    function openDialog() { dialog.open() }

    Item {
        id: titleBar
        width: parent.width
        height: 50
        FluIconButton { x: 8; anchors.verticalCenter: parent.verticalCenter; iconSource: FluentIcons.Back; iconSize: 12; disabled: true }
        FluText { x: 48; anchors.verticalCenter: parent.verticalCenter; text: "Zelvo Kivra" }
        FluAutoSuggestBox {
            anchors.centerIn: parent
            width: 320
            placeholderText: "Search"
        }
        FluAppBar {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 200
            showDark: true
        }
    }
    FluNavigationView {
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        currentIndex: 0
        items: [
            FluPaneItem { title: "Home"; icon: FluentIcons.Home },
            FluPaneItem { title: "Favorites"; icon: FluentIcons.Heart },
            FluPaneItem { title: "Federated Vision"; icon: FluentIcons.Globe },
            FluPaneItemSeparator {},
            FluPaneItemHeader { title: "Servers"; spacing: 8 }
        ]
        scrollItem: Component {
            Column {
                Repeater {
                    model: ["Living room", "Office"]
                    FluItemDelegate { width: parent.width; text: modelData }
                }
            }
        }
        footerItems: [
            FluPaneItemSeparator {},
            FluPaneItem { title: "Add Server"; icon: FluentIcons.Add },
            FluPaneItem { title: "Settings"; icon: FluentIcons.Settings }
        ]
        Rectangle {
            anchors.fill: parent
            anchors.margins: 16
            radius: 8
            color: FluTheme.frameActiveColor
            border.color: FluTheme.dividerColor
        }
    }
    FluInfoBar { id: infoBar; anchors.fill: parent }
    FluContentDialog {
        id: dialog
        title: "Delete server"
        message: "The server and its settings are removed from this computer."
        buttonFlags: FluContentDialogType.NeutralButton | FluContentDialogType.NegativeButton | FluContentDialogType.PositiveButton
        neutralText: "Later"
    }
}
