import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The header block of the series page on the detail pages' shared frame (DetailHeaderFrame): the
// series' backdrop fading out towards the bottom, its logo in the top-left corner, and at the
// bottom the page's play row, the title, a line of facts and a short overview. Empty (no room at
// all) while the page has no series.
DetailHeaderFrame {
    id: header
    objectName: "seriesInfoHeader"

    // `serverId`: the page's current server; `item`: its loaded series (an Item or its JSON form;
    // null when the page is not loaded), both the frame's.
    // The page's play row (its play button and toggles), put above the title.
    property Component playRow: null

    backdropName: "seriesBackdrop"
    logoName: "seriesLogo"
    contentSpacing: 0

    SeriesInfoHeaderData {
        id: headerData
        serverId: header.serverId
        item: header.item
    }

    Loader {
        objectName: "seriesPlayRow"
        active: header.playRow !== null
        sourceComponent: header.playRow
    }
    FluText {
        objectName: "seriesTitle"
        width: header.contentWidth
        text: headerData.title
        textFormat: Text.PlainText
        font: FluTextStyle.Title
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        maximumLineCount: 2
    }
    // The facts, each followed by an 8-pixel gap.
    Flow {
        objectName: "seriesFacts"
        width: header.contentWidth
        spacing: 8
        Row {
            visible: headerData.rating !== ""
            spacing: 2
            FluIcon { iconSource: 0xE838; iconSize: 16; filled: true; iconColor: "#E53935"; anchors.verticalCenter: parent.verticalCenter }
            FluText { text: headerData.rating; anchors.verticalCenter: parent.verticalCenter }
        }
        FluText { objectName: "seriesYears"; visible: text !== ""; text: headerData.years }
        FluText { objectName: "seriesSeasonCount"; visible: text !== ""; text: headerData.seasonCount }
        ItemGenres {
            objectName: "seriesGenres"
            visible: pairs.length > 0
            item: header.item
            serverId: header.serverId
        }
        ItemOfficialRating {
            objectName: "seriesOfficialRating"
            item: header.item
        }
    }
    Item { width: 1; height: 8; visible: headerData.overview !== "" }
    ItemOverview {
        objectName: "seriesOverview"
        width: header.contentWidth
        item: header.item
        serverId: header.serverId
        maxLines: 2
    }
}
