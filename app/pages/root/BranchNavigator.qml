import QtQuick
import ZelvoApp

// Not bound to its file: a page delegate bound to the file keeps its bindings running while the
// Repeater takes it out of the window (Qt 6.4), so a page being replaced still reacts to the window
// it leaves and asks its holder for pictures of a server that may already be gone. Names of the
// file read inside the delegate are therefore not checked.
// qmllint disable unqualified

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
