pragma ComponentBehavior: Bound
import QtQuick
import Zelvo.Fluent
import ZelvoApp
import MpvPlayer

// The faulty files below, mended: the check passes it.
Column {
    id: root
    property bool hideResume: false
    property MpvPlayer player
    property SettingsView settings
    width: CoverTiles.rowTiles(500, 144, 16).width
    height: player.playerConfig.desktopThemeColoIndex
    FluButton { text: "Play"; highlighted: root.hideResume }
    // A qint64 property (qlonglong to the check), written and read as a number.
    LibraryStatisticsHolder { id: stats; serverId: root.hideResume ? 1 : -1 }
    property real statsServer: stats.serverId
    FluText { text: CoverTiles.posterValues(null, false, false).rating }
    Repeater {
        model: CoverTiles.posterValues(null, false, false).menuEntries
        delegate: FluText { required property coverMenuEntry modelData; text: modelData.textKey }
    }
    // A settings row writing in a plain handler.
    SwitchSettingsItem {
        value: root.settings.values.hideResume
        onChangeRequested: root.settings.values.setHideResume(requested)
    }
    Repeater {
        model: 2
        delegate: FluText { required property int index; text: root.hideResume ? "" : String(index) }
    }
}
