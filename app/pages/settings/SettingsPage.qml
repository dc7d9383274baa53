import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// The settings screen: three titled groups of rows and sections in one scrolling column. Every row
// shows the stored value and writes one key when changed.
Item {
    id: page
    objectName: "settingsPage"
    property var routePage

    SettingsView { id: settings }
    SettingsPageState { id: pageState }
    // Our own icon font, registered once per process from the resource's bytes (no copy of it is made).
    FluResourceFont { id: zelvoIcons; source: "qrc:/res/font/zelvoIcons.ttf" }

    readonly property var languageEntries: [{ value: "auto", label: "Auto" }, { value: "hans", label: "简体中文" },
                                            { value: "hant", label: "繁體中文" }, { value: "en", label: "English" }]
    function languageLabel(value) {
        for (let i = 0; i < languageEntries.length; ++i)
            if (languageEntries[i].value === value)
                return languageEntries[i].label
        return ""
    }

    Flickable {
        id: flick
        objectName: "settingsFlickable"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        T.ScrollBar.vertical: FluScrollBar {}

        ColumnLayout {
            id: column
            y: 16
            width: flick.width
            spacing: 16

            SettingsList {
                Layout.fillWidth: true
                title: S.general
                MenuSettingsItem {
                    objectName: "languageRow"
                    iconSource: 0xE894
                    title: S.language
                    description: page.languageLabel(settings.values.language)
                    entries: page.languageEntries
                    currentValue: settings.values.language
                    onChangeRequested: settings.values.setLanguage(requested)
                }
                SettingsThemeItem { settings: settings }
                SettingLibraryItem { settings: settings }
                SettingsBackupItem { settings: settings; page: pageState }
                SettingsTraktItem { settings: settings }
                SettingsTrayItem { settings: settings }
                SwitchSettingsItem {
                    objectName: "ignoreSSLCertificatesRow"
                    iconSource: 0xE9E0
                    title: S.ignoreSSLCertificates
                    description: S.ignoreSSLCertificatesDescription
                    value: settings.values.ignoreSSLCertificates
                    onChangeRequested: settings.values.setIgnoreSSLCertificates(requested)
                }
            }
            SettingsList {
                Layout.fillWidth: true
                title: S.player
                SettingInteractiveItem { settings: settings }
                SettingsPlayerItem { settings: settings; page: pageState }
                SettingsExternalPlayerItem { settings: settings; page: pageState }
                SettingsDanmuItem { settings: settings; zelvoIconFamily: zelvoIcons.name }
            }
            SettingsList {
                Layout.fillWidth: true
                title: S.about
                SettingsAboutItem { page: pageState }
            }
        }
    }
    FluWheelScroller { anchors.fill: flick; flickable: flick }
}
