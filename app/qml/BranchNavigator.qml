pragma ComponentBehavior: Bound
import QtQuick
import ZelvoApp

// The navigator of one branch of the shell: every page of its stack stays alive, only the top one
// is shown.
Item {
    id: navigator
    property int branch: 0
    property var homeState: null
    readonly property var stack: Router.branchStack(branch)

    Repeater {
        model: navigator.stack
        delegate: RoutePageView {
            required property var page
            required property bool isTop
            anchors.fill: parent
            routePage: page
            homeState: navigator.homeState
            visible: isTop
        }
    }
}
