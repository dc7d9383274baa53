import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent

// The form and list controls of the module side by side: tab row, toggle button, check box, radio
// marks, drop-down field, text box with its error line, progress bars, outlined and filled icons, the
// server marks, and an open menu flyout.
Rectangle {
    id: gallery
    width: 1000
    height: 620
    color: FluTheme.windowBackgroundColor

    property bool dark: false

    Component.onCompleted: {
        FluTheme.darkMode = dark ? FluThemeType.Dark : FluThemeType.Light
        FluTheme.accentColor = FluColors.Blue
        FluTheme.animationEnabled = false
    }

    // Popups open once the page is in a window.
    function openDialog() { menu.popup(620, 60) }

    ColumnLayout {
        x: 24
        y: 16
        width: 560
        spacing: 16

        FluTabRow { Layout.fillWidth: true; model: ["Movies", "Series", "Episodes", "Collections"]; currentIndex: 1 }
        RowLayout {
            spacing: 12
            FluToggleButton { text: "Subtitles"; checked: true }
            FluToggleButton { text: "Danmaku" }
            FluButton { text: "Retry" }
            FluFilledButton { text: "Save" }
        }
        RowLayout {
            spacing: 24
            FluCheckBox { text: "Remember me"; checked: true }
            FluCheckBox { text: "Hide played" }
            FluRadioButton { text: "Ascending"; checked: true }
            FluRadioButton { text: "Descending" }
        }
        RowLayout {
            spacing: 12
            FluComboBox { Layout.preferredWidth: 200; model: ["Date added", "Name", "Rating"] }
            FluToggleSwitch { text: "Hardware decoding"; checked: true }
        }
        Column {
            spacing: 4
            FluTextBox { width: 320; placeholderText: "Server address"; text: "http//10.0.0.2" }
            FluFieldError { width: 320; text: "The address must start with http:// or https://" }
        }
        Column {
            spacing: 12
            FluProgressBar { width: 320; progress: 0.4 }
            FluProgressBar { width: 320; indeterminate: true }
        }
        RowLayout {
            spacing: 16
            Repeater {
                model: [FluentIcons.Heart, FluentIcons.Completed, FluentIcons.Home, FluentIcons.Settings]
                Column {
                    required property int modelData
                    spacing: 4
                    FluIcon { iconSource: modelData; iconSize: 28 }
                    FluIcon { iconSource: modelData; iconSize: 28; filled: true; iconColor: FluTheme.primaryColor }
                }
            }
            FluIcon { iconSource: FluentIcons.Heart; iconSize: 28; filled: true; iconColor: FluTheme.criticalColor }
            Image { source: "qrc:/res/icon/emby.png"; sourceSize: Qt.size(48, 48) }
            Image { source: "qrc:/res/icon/jellyfin.png"; sourceSize: Qt.size(48, 48) }
        }
    }
    FluMenu {
        id: menu
        title: "Item menu"
        FluMenuItem { text: "Remove from Continue Watching"; iconSource: 0xE15C }
        FluMenuItem { text: "Remove from Favorites"; iconSource: FluentIcons.Heart; iconFilled: true; iconColor: FluTheme.criticalColor }
        FluMenuSeparator {}
        FluMenuItem { text: "Mark Played"; iconSource: FluentIcons.Completed }
    }
}
