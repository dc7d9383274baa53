import QtQuick
import Zelvo.Fluent

// A main window's furniture: caption buttons, back button, search box, navigation pane with entries
// and footer actions, an information bar with a closable message, and a page of form controls.
Rectangle {
    width: 1000
    height: 640
    color: FluTheme.windowBackgroundColor

    Component.onCompleted: infoBar.showInfo("Synced", 0)

    Item {
        id: titleBar
        width: parent.width
        height: 50
        FluIconButton { x: 8; anchors.verticalCenter: parent.verticalCenter; iconSource: FluentIcons.Back; text: "Back" }
        FluAutoSuggestBox { anchors.centerIn: parent; width: 320; placeholderText: "Search" }
        FluAppBar { anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; width: 200; showDark: true }
    }
    FluNavigationView {
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        currentIndex: 0
        items: [
            FluPaneItem { title: "Home"; icon: FluentIcons.Home },
            FluPaneItem { title: "Favorites"; icon: FluentIcons.Heart }
        ]
        footerItems: [
            FluPaneItem { title: "Settings"; icon: FluentIcons.Settings }
        ]
        Column {
            x: 16
            y: 16
            spacing: 8
            FluTabRow { width: 400; model: ["Movies", "Series"] }
            FluButton { text: "Retry" }
            FluToggleButton { text: "Subtitles" }
            FluCheckBox { text: "Remember me" }
            FluRadioButton { text: "Ascending" }
            FluToggleSwitch { text: "Hardware decoding" }
            FluComboBox { width: 200; label: "Sort by"; model: ["Name", "Rating"] }
            FluTextBox { placeholderText: "Server address" }
            FluSlider { value: 30; text: "Volume" }
            FluSpinBox { value: 4 }
        }
    }
    FluInfoBar { id: infoBar; objectName: "infoBar"; anchors.fill: parent; closable: true }
}
