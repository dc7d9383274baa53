import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The shared frame as a page would use it: the header with its action row and a title, then four
// sections, the middle ones fed from the test.
Flickable {
    id: root
    property var item: null
    property var playTarget: item
    property var serverId
    property var firstList: []
    property var middleList: []
    property var lastList: []
    property bool limitWidth: false
    property bool channelHidesPlayed: false
    property bool showOtherSources: false
    property var plays: []
    property int otherSourceClicks: 0

    contentHeight: column.height
    clip: true

    Column {
        id: column
        width: root.width

        DetailHeaderFrame {
            id: header
            objectName: "probeHeader"
            width: parent.width
            item: root.item
            serverId: root.serverId
            limitWidth: root.limitWidth
            contentSpacing: 8
            rightColumnWidth: 200
            rightColumn: Rectangle {
                objectName: "probeRight"
                width: 200
                height: 60
                color: "#55808080"
            }

            DetailActionRow {
                item: root.item
                playTarget: root.playTarget
                serverId: root.serverId
                availableWidth: header.contentWidth
                showOtherSources: root.showOtherSources
                channelHidesPlayed: root.channelHidesPlayed
                onPlay: (playerType) => root.plays = root.plays.concat([playerType])
                onOtherSources: root.otherSourceClicks++
            }
            FluText {
                objectName: "probeTitle"
                text: "A Title"
                font: FluTextStyle.Title
            }
        }
        DetailCoverRowSection {
            objectName: "firstSection"
            title: "First"
            items: root.firstList
            serverId: root.serverId
        }
        DetailCoverRowSection {
            objectName: "middleSection"
            title: "Middle"
            items: root.middleList
            serverId: root.serverId
            maxLines: 2
        }
        DetailPeopleSection {
            item: root.item
            serverId: root.serverId
        }
        DetailTagsSection {
            item: root.item
            serverId: root.serverId
        }
        DetailCoverRowSection {
            objectName: "lastSection"
            title: "Last"
            items: root.lastList
            serverId: root.serverId
            showYear: true
        }
    }
}
