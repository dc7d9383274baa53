import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent
import "../../../qml"

// A page of the player's components and the module's controls, for a screenshot in either theme.
Rectangle {
    id: gallery
    width: 960
    height: 600
    color: FluTheme.windowBackgroundColor

    property bool dark: true

    Component.onCompleted: {
        FluTheme.darkMode = dark ? FluThemeType.Dark : FluThemeType.Light
        FluTheme.accentColor = FluColors.Purple
    }

    ZelvoAppBar {
        id: bar
        width: parent.width
        title: "Zelvo Player"
    }

    GridLayout {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.margins: 20
        columns: 2
        columnSpacing: 40
        rowSpacing: 18

        FluText { text: "Icons" }
        Row {
            spacing: 6
            Repeater {
                model: ["\ue037", "\ue034", "\ue044", "\ue045", "\ue050", "\ue01c", "\ue405", "\ue8b8", "\ue5d0", "\uf355"]
                ZelvoIconButton { iconSource: modelData; iconSize: 28 }
            }
            Repeater {
                model: ["\ue900", "\ue901", "\ue902", "\ue903"]
                ZelvoIcon { iconSource: modelData; fontSource: "qrc:/res/font/zelvoIcons.ttf"; iconSize: 28; width: 36; height: 36 }
            }
        }

        FluText { text: "Seek bar" }
        ZelvoSlider { Layout.preferredWidth: 420; value: 35; secondaryValue: 60; trackWidth: 4; tooltipEnabled: false }

        FluText { text: "Volume" }
        ZelvoSlider { Layout.preferredWidth: 112; value: 70; handleWidth: 16; handleHeight: 16; trackWidth: 4 }

        FluText { text: "Combo box" }
        ZelvoComboBox { model: ["No", "Yes", "Scale", "Force", "Strip"]; currentIndex: 1 }

        FluText { text: "Buttons" }
        Row {
            spacing: 10
            FluButton { text: "Cancel" }
            FluFilledButton { text: "Confirm" }
            FluToggleSwitch { checked: true; text: "Bold" }
            FluSpinBox { value: 12 }
        }

        FluText { text: "Text box" }
        FluAutoSuggestBox { placeholderText: "Search" }

        FluText { text: "Menu entries" }
        Rectangle {
            width: 220
            height: 130
            radius: 10
            color: FluTheme.dark ? Qt.rgba(45 / 255, 45 / 255, 45 / 255, 1) : Qt.rgba(252 / 255, 252 / 255, 252 / 255, 1)
            border.color: FluTheme.dark ? Qt.rgba(26 / 255, 26 / 255, 26 / 255, 1) : Qt.rgba(191 / 255, 191 / 255, 191 / 255, 1)
            Column {
                anchors.fill: parent
                anchors.topMargin: 4
                ZelvoMenuItem { width: parent.width; text: "1.0x"; selected: true }
                ZelvoMenuItem { width: parent.width; text: "1.5x" }
                ZelvoMenuItem { width: parent.width; text: "Disabled entry"; enabled: false }
            }
        }
    }

    FluProgressRing {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 30
        indeterminate: false
        progress: 0.6
    }
}
