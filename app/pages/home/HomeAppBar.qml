import QtQuick
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The top of the home page: the recommendation carousel, as wide as the page and
// H = max(400, 9/16 W) high, capped at max(400, 0.7 × window height); nothing (no height at all)
// while there is nothing to recommend or the recommendations are switched off.
Item {
    id: bar
    objectName: "homeAppBar"

    required property HomePageHolder holder
    property real windowHeight: 0
    // The share of the carousel inside the page's viewport (0 while the page is hidden).
    property real visibleFraction: 1

    readonly property real pageHeight: rules.headerHeight(width, windowHeight)

    height: holder.showHeader ? pageHeight + 8 : 0

    HomeRecommendRules { id: rules }

    // Gives the carousel the keyboard focus; false while it is not shown.
    function focusCarousel() {
        if (!loader.item)
            return false
        loader.item.forceActiveFocus(Qt.BacktabFocusReason)
        return true
    }

    Loader {
        id: loader
        active: bar.holder.showHeader
        width: bar.width
        sourceComponent: HomeRecommend {
            holder: bar.holder
            width: bar.width
            pageHeight: bar.pageHeight
            visibleFraction: bar.visibleFraction
        }
    }
}
