import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent
import ZelvoApp

// How many movies, series and episodes a server holds: the cached counts first, then the network's
// (0 while none is known). No buttons: Escape or a press beside the dialog closes it.
ServerDialogFrame {
    id: dialog
    objectName: "libraryStatisticsDialog"

    property var serverId: null
    readonly property LibraryStatisticsCubit cubit: holder.cubit

    title: S.libraryStatistics
    showCancel: false

    LibraryStatisticsHolder { id: holder; serverId: dialog.serverId !== null ? dialog.serverId : -1 }
    Component.onCompleted: if (cubit) cubit.load()

    ColumnLayout {
        width: parent.width
        spacing: 8
        FluText {
            objectName: "movieCount"
            // Read out: the counts are what the dialog says.
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Layout.leftMargin: 20
            text: S.movieCounts(dialog.cubit ? dialog.cubit.movieCount : 0)
        }
        FluText {
            objectName: "seriesCount"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Layout.leftMargin: 20
            text: S.seriesCount(dialog.cubit ? dialog.cubit.seriesCount : 0)
        }
        FluText {
            objectName: "episodeCount"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Layout.leftMargin: 20
            Layout.bottomMargin: 20
            text: S.episodeCount(dialog.cubit ? dialog.cubit.episodeCount : 0)
        }
    }
}
