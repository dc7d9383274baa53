pragma ComponentBehavior: Bound
import QtQuick
import Zelvo.Fluent
import ZelvoApp

// One page of the recommendation carousel at its place `pageIndex` for the carousel's position p:
// the backdrop, opaque down to 288 px and fading out to the bottom edge, shifted by the parallax;
// the text block (logo, facts, overview) in the left half, sliding and fading with the position.
Item {
    id: page

    property int pageIndex: 0
    property real position: 0
    property real pageWidth: width
    property real pageHeight: height
    property string name
    property string backdropSource
    property string logoSource
    property string ratingText
    property string yearText
    property string genresText
    property string officialRatingText
    property string overviewText

    signal clicked()

    HomeRecommendRules { id: rules }

    Item {
        id: pictureBox
        anchors.fill: parent

        ZelvoImage {
            id: picture
            objectName: "homeRecommendBackdrop"
            x: rules.pictureShift(page.pageIndex, page.position, page.pageWidth)
            width: page.pageWidth
            height: page.pageHeight
            fillMode: Image.PreserveAspectCrop
            source: page.backdropSource
            // Opaque from the top down to 288 px, then fading out to the bottom edge.
            fadeStart: rules.fadeStop(page.pageHeight)
            // A page made before it shows (the next one) takes its picture without a fade nobody sees.
            fade: page.visible
        }
        // The software renderer draws the picture unfaded: there a gradient of the page's background
        // over the picture gives the same look.
        Rectangle {
            anchors.fill: parent
            visible: GraphicsInfo.api === GraphicsInfo.Software
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: rules.fadeStop(page.pageHeight); color: "transparent" }
                GradientStop { position: 1; color: FluTheme.windowBackgroundColor }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        Accessible.role: Accessible.Button
        Accessible.name: page.name
        Accessible.onPressAction: page.clicked()
        onClicked: page.clicked()
    }

    Column {
        id: textBlock
        objectName: "homeRecommendText"
        x: 24 + rules.textShift(page.pageIndex, page.position, page.pageWidth)
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.max(0, page.pageWidth / 2 - 24)
        opacity: rules.textOpacity(page.pageIndex, page.position)
        spacing: 0

        ZelvoImage {
            objectName: "homeRecommendLogo"
            visible: page.logoSource !== ""
            width: parent.width
            height: visible ? page.pageHeight / 4 : 0
            fillMode: Image.PreserveAspectFit
            horizontalAlignment: Image.AlignLeft
            verticalAlignment: Image.AlignBottom
            source: page.logoSource
            fade: page.visible
        }
        Item { width: 1; height: page.logoSource !== "" ? 8 : 0 }

        Flow {
            id: facts
            objectName: "homeRecommendFacts"
            width: parent.width
            spacing: 8

            Row {
                visible: page.ratingText !== ""
                spacing: 2
                height: 22
                FluIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    iconSource: 0xE838
                    filled: true
                    iconSize: 16
                    iconColor: "#E53935"
                }
                FluText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.ratingText
                    color: FluTheme.fontSecondaryColor
                }
            }
            FluText {
                visible: page.yearText !== ""
                height: 22
                verticalAlignment: Text.AlignVCenter
                text: page.yearText
                color: FluTheme.fontSecondaryColor
            }
            FluText {
                visible: page.genresText !== ""
                height: 22
                verticalAlignment: Text.AlignVCenter
                text: page.genresText
                color: FluTheme.fontSecondaryColor
            }
            Rectangle {
                visible: page.officialRatingText !== ""
                anchors.verticalCenter: undefined
                y: 2
                width: ratingLabel.implicitWidth + 4
                height: ratingLabel.implicitHeight
                color: "transparent"
                border.width: 1
                border.color: FluTheme.fontSecondaryColor
                radius: 4
                FluText {
                    id: ratingLabel
                    anchors.centerIn: parent
                    text: page.officialRatingText
                    color: FluTheme.fontSecondaryColor
                }
            }
        }
        Item { width: 1; height: 8 }
        FluText {
            objectName: "homeRecommendOverview"
            width: parent.width
            text: page.overviewText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: FluTheme.fontPrimaryColor
        }
        Item { width: 1; height: 8 }
    }
}
