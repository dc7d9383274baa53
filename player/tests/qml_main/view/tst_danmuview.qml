import QtQuick
import QtTest
import DanmuManager
import InfoBarHelper
import "../../../qml"

// The danmaku view relays the manager's signals to its page; the page's errors reach the
// information bar.
Item {
    id: scene
    width: 800
    height: 450

    SignalSpy {
        id: errors
        target: InfoBarHelper
        signalName: "showErrorMessage"
    }

    DanmuView {
        id: view
        anchors.fill: parent
    }

    TestCase {
        name: "DanmuView"
        when: windowShown

        function test_pageReportsReadyAndErrorsReachTheInfoBar() {
            // The page calls back once it has connected to the relay.
            tryCompare(DanmuManager, "isJsInitialized", true, 30000)
            // A comment file nobody may read: the page's console error is shown as an error.
            DanmuManager.load("local:///nonexistent/comments.xml")
            tryVerify(function() { return errors.count > 0 }, 15000)
            verify(errors.signalArguments[0][0].indexOf("Error loading danmaku:") === 0,
                   errors.signalArguments[0][0])
            verify(errors.signalArguments[0][0].indexOf("(qrc:/res/danmaku/danmaku.js:") > 0,
                   errors.signalArguments[0][0])
            compare(errors.signalArguments[0][1], 5000)
        }
    }
}
