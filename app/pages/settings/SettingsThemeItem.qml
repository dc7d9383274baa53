import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The theme section: the theme mode menu and the theme colour row with its dialog of the eight
// accent colours.
SettingsExpander {
    id: section
    required property SettingsView settings
    readonly property var accents: [FluColors.Yellow, FluColors.Orange, FluColors.Red, FluColors.Magenta,
                                    FluColors.Purple, FluColors.Blue, FluColors.Teal, FluColors.Green]
    readonly property int storedIndex: AppShell.accentIndex

    objectName: "themeSection"
    iconSource: 0xE40A
    title: S.theme
    description: S.themeDescription

    MenuSettingsItem {
        objectName: "themeModeRow"
        insetLeft: 48
        iconSource: FluTheme.dark ? 0xE51C : 0xE518
        title: S.themeMode
        description: S.themeModeDescription
        entries: [{ value: "system", label: S.auto }, { value: "light", label: S.light },
                  { value: "dark", label: S.dark }]
        currentValue: section.settings.values.themeMode
        onChangeRequested: section.settings.values.setThemeMode(requested)
    }
    ColorSettingsItem {
        objectName: "themeColorRow"
        insetLeft: 48
        iconSource: 0xE997
        title: S.themeColor
        description: S.themeColorDescription
        color: section.accents[section.storedIndex].normal
        onTapped: colorDialog.open()
    }

    SettingsDialog {
        id: colorDialog
        objectName: "themeColorDialog"
        title: S.themeColor
        buttonFlags: 0
        body: Component {
            GridLayout {
                id: grid
                readonly property int columnCount: Math.max(1, Math.floor((width + 16) / (64 + 16)))
                readonly property real tile: (width - (columnCount - 1) * 16) / columnCount
                columns: columnCount
                columnSpacing: 16
                rowSpacing: 16
                Repeater {
                    model: 8
                    delegate: Rectangle {
                        id: tile
                        required property int index
                        objectName: "themeColorTile_" + index
                        Layout.preferredWidth: grid.tile
                        Layout.preferredHeight: grid.tile
                        radius: 12
                        color: hover.hovered ? section.accents[index].lighter : section.accents[index].normal
                        Accessible.role: Accessible.Button
                        Accessible.name: S.themeColor + " " + (index + 1)
                        Accessible.selected: index === section.storedIndex
                        HoverHandler { id: hover }
                        FluIcon {
                            visible: tile.index === section.storedIndex
                            anchors.top: parent.top
                            anchors.right: parent.right
                            anchors.margins: 4
                            iconSource: 0xE5CA
                            iconSize: 18
                            iconColor: "#FFFFFF"
                        }
                        TapHandler {
                            onTapped: {
                                section.settings.values.setDesktopThemeColoIndex(tile.index)
                                colorDialog.close()
                            }
                        }
                    }
                }
            }
        }
    }
}
