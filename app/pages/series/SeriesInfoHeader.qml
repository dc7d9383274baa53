import QtQuick
import Qt5Compat.GraphicalEffects
import Zelvo.Fluent
import ZelvoApp

// The header block of the series page: the series' backdrop fading out towards the bottom, its
// logo in the top-left corner, and at the bottom the page's play row, the title, a line of facts
// and a short overview. Empty (no room at all) while the page has no series.
Item {
    id: header
    objectName: "seriesInfoHeader"

    // The page's current server id and its loaded series (an Item or its JSON form; null when the
    // page is not loaded).
    property alias serverId: headerData.serverId
    property alias item: headerData.item
    // The page's play row (its play button and toggles), put above the title.
    property Component playRow: null

    SeriesInfoHeaderData { id: headerData }

    implicitHeight: headerData.hasItem ? headerData.height(width, Window.window ? Window.window.height : 0) : 0
    visible: headerData.hasItem
    clip: true

    ZelvoImage {
        id: backdrop
        objectName: "seriesBackdrop"
        anchors.fill: parent
        source: headerData.backdropSource
        fillMode: Image.PreserveAspectCrop
        // Opaque down to 288 pixels, then fading out to the bottom edge (the software renderer has
        // no shader effects and shows the picture unfaded).
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: OpacityMask { maskSource: fade }
    }
    Rectangle {
        id: fade
        anchors.fill: parent
        visible: false
        gradient: Gradient {
            GradientStop { position: 0; color: "white" }
            GradientStop { position: Math.min(1, Math.max(0, 288 / Math.max(1, header.height))); color: "white" }
            GradientStop { position: 1; color: "transparent" }
        }
    }

    ZelvoImage {
        objectName: "seriesLogo"
        x: 24
        y: 24
        width: 256
        height: 256
        visible: source !== ""
        source: headerData.logoSource
        fillMode: Image.PreserveAspectFit
        horizontalAlignment: Image.AlignLeft
        verticalAlignment: Image.AlignTop
        fade: false
    }

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        spacing: 0

        Loader {
            objectName: "seriesPlayRow"
            active: header.playRow !== null
            sourceComponent: header.playRow
        }
        FluText {
            objectName: "seriesTitle"
            width: parent.width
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
            width: parent.width
            spacing: 8
            Row {
                visible: headerData.rating !== ""
                spacing: 2
                FluIcon { iconSource: 0xE838; iconSize: 16; filled: true; iconColor: "#E53935"; anchors.verticalCenter: parent.verticalCenter }
                FluText { text: headerData.rating; anchors.verticalCenter: parent.verticalCenter }
            }
            FluText { objectName: "seriesYears"; visible: text !== ""; text: headerData.years }
            FluText { objectName: "seriesSeasonCount"; visible: text !== ""; text: headerData.seasonCount }
            FluText {
                visible: text !== ""
                text: headerData.genres.join(" / ")
                textFormat: Text.PlainText
            }
            FluText {
                visible: text !== ""
                text: headerData.officialRating
                textFormat: Text.PlainText
            }
        }
        Item { width: 1; height: 8; visible: headerData.overview !== "" }
        FluText {
            objectName: "seriesOverview"
            width: parent.width
            visible: text !== ""
            text: headerData.overview
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
            color: FluTheme.fontSecondaryColor
        }
    }
}
