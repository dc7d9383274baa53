import QtQuick
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The recommendation carousel: endless pages (page p shows item p mod n), each the item's
// backdrop fading out towards the bottom with its logo, facts and overview; a hard-edged wipe with
// parallax between pages; arrows, dots, Left/Right keys; a step every 10 seconds while any part of
// it is on screen and its window is shown. Only the two pages around the current position exist.
Item {
    id: carousel
    objectName: "homeRecommend"

    required property HomePageHolder holder
    property real pageHeight: 400
    // The share of the carousel inside the page's viewport (0 while its branch is hidden).
    property real visibleFraction: 1
    // The fractional page p; whole between moves.
    property real position: 0

    readonly property int count: holder.recommendModel.count
    readonly property int currentPage: Math.round(position)

    height: pageHeight + 8
    activeFocusOnTab: true
    Accessible.role: Accessible.Grouping
    // Read as the item shown now.
    Accessible.name: count > 0 ? holder.recommendNameAt(currentPage) : ""

    Keys.onLeftPressed: previous()
    Keys.onRightPressed: next()
    Keys.onReturnPressed: holder.openRecommend(currentPage)
    Keys.onEnterPressed: holder.openRecommend(currentPage)

    HomeRecommendRules { id: rules }
    HomeRecommendAutoPlay {
        id: autoPlay
        objectName: "homeRecommendAutoPlay"
        window: carousel.Window.window
        onStep: carousel.moveTo(rules.nextPage(carousel.position), 1000)
    }

    NumberAnimation {
        id: pager
        target: carousel
        property: "position"
        easing.type: Easing.InOutQuad
    }

    function moveTo(page, durationMs) {
        pager.stop()
        if (!FluTheme.animationEnabled) {
            position = page
            return
        }
        pager.from = position
        pager.to = page
        pager.duration = durationMs
        pager.start()
    }
    function next() {
        moveTo(rules.nextPage(position), 500)
        autoPlay.restart()
    }
    function previous() {
        moveTo(rules.previousPage(position), 500)
        autoPlay.restart()
    }
    function showDot(dot) {
        moveTo(rules.dotPage(position, count, dot), 500)
        autoPlay.refresh()
    }

    onVisibleFractionChanged: autoPlay.reportVisibility(visibleFraction)
    Component.onCompleted: {
        holder.setRecommendSize(width, pageHeight)
        autoPlay.reportVisibility(visibleFraction)
    }
    Component.onDestruction: autoPlay.stop()
    // A new size: pictures at that size, and the page aligned again after the frame.
    onWidthChanged: _resized()
    onPageHeightChanged: _resized()
    function _resized() {
        holder.setRecommendSize(width, pageHeight)
        Qt.callLater(() => { // qmllint disable type
            pager.stop()
            carousel.position = rules.realignedPage(carousel.position)
        })
    }

    Item {
        id: pages
        width: carousel.width
        height: carousel.pageHeight
        clip: true

        // Two slots by parity of the page number, so a page keeps its slot (and its pictures)
        // while the position passes it.
        Repeater {
            model: 2
            delegate: Item {
                id: slot
                required property int index
                readonly property int firstPage: Math.floor(carousel.position)
                readonly property int page: ((firstPage % 2) + 2) % 2 === index ? firstPage : firstPage + 1
                readonly property int itemIndex: rules.itemIndex(page, carousel.count)
                readonly property var band: rules.wipeBand(page, carousel.position, carousel.width)

                // The wipe: the page drawn at the carousel's origin, shown inside its band only.
                x: band[0]
                width: Math.max(0, band[1] - band[0])
                height: pages.height
                clip: true
                visible: width > 0

                Repeater {
                    // The slot of the page not in view yet (the next one) is filled once the
                    // program's first screen has settled, or as soon as the wipe shows it: at the
                    // start its page and pictures wait for the rows in view.
                    model: slot.visible || AppShell.firstScreenSettled ? carousel.holder.recommendModel : null
                    delegate: Loader {
                        id: entry
                        required property int index
                        required property string name
                        required property string backdropSource
                        required property string logoSource
                        required property string ratingText
                        required property var productionYear
                        required property string genresText
                        required property var officialRating
                        required property string overviewText
                        active: index === slot.itemIndex
                        x: -slot.band[0]
                        width: carousel.width
                        height: pages.height
                        sourceComponent: HomeRecommendPage {
                            objectName: "homeRecommendPage_" + slot.page
                            pageIndex: slot.page
                            position: carousel.position
                            pageWidth: carousel.width
                            pageHeight: carousel.pageHeight
                            name: entry.name
                            backdropSource: entry.backdropSource
                            logoSource: entry.logoSource
                            ratingText: entry.ratingText
                            yearText: entry.productionYear !== undefined ? String(entry.productionYear) : ""
                            genresText: entry.genresText
                            officialRatingText: entry.officialRating !== undefined ? entry.officialRating : ""
                            overviewText: entry.overviewText
                            onClicked: carousel.holder.openRecommend(slot.page)
                        }
                    }
                }
            }
        }
    }

    // The keyboard focus frame, inside the carousel (it is as wide as the page).
    Item {
        anchors.fill: pages
        anchors.margins: 2
        FluFocusRectangle { visible: carousel.activeFocus; radius: 0 }
    }

    // The shared row arrows (shown while the pointer is over the carousel) turn the pages.
    ListScrollController {
        id: arrows
        objectName: "homeRecommendArrows"
        width: carousel.width
        height: carousel.pageHeight
        leftInset: 16
        rightInset: 16
        bottomInset: 0
        nextAction: () => carousel.next()
        previousAction: () => carousel.previous()
    }

    // The dots: at most five shown, the row scrolling along with the active one.
    Item {
        id: dots
        objectName: "homeRecommendDots"
        readonly property int active: rules.activeDot(carousel.position, carousel.count)
        readonly property int start: rules.dotWindowStart(active, carousel.count)
        readonly property int shown: Math.min(5, carousel.count)
        anchors.horizontalCenter: pages.horizontalCenter
        anchors.bottom: pages.bottom
        anchors.bottomMargin: 8
        width: shown * 6 + Math.max(0, shown - 1) * 8
        height: 12
        clip: true
        visible: carousel.count > 0

        Repeater {
            model: carousel.count
            delegate: Rectangle {
                id: dot
                required property int index
                readonly property real scaleFactor: rules.dotScale(dot.index, dots.active, carousel.count)
                objectName: "homeRecommendDot_" + dot.index
                x: (dot.index - dots.start) * 14 + (6 - width) / 2
                anchors.verticalCenter: parent.verticalCenter
                width: 6 * scaleFactor
                height: width
                radius: 16
                visible: scaleFactor > 0
                color: dot.index === dots.active ? FluTheme.fontPrimaryColor : FluTheme.fontTertiaryColor
                Behavior on x { NumberAnimation { duration: 150 } }
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -4
                    cursorShape: Qt.PointingHandCursor
                    Accessible.role: Accessible.Button
                    Accessible.name: String(dot.index + 1)
                    onClicked: carousel.showDot(dot.index)
                }
            }
        }
    }
}
