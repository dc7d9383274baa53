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
    width: CoverTiles.rowTiles(500, 144, 16).width
    height: player.playerConfig.desktopThemeColoIndex
    FluButton { text: "Play"; highlighted: root.hideResume }
    Repeater {
        model: 2
        delegate: FluText { required property int index; text: root.hideResume ? "" : String(index) }
    }
}
