import QtQuick
import QtQuick.Window
import QtTest
import Zelvo.Fluent

// The agent as a main window uses it from QML: set up on the window, then the title bar and its three
// system buttons.
Item {
    id: root

    Window {
        id: frame
        width: 600
        height: 400
        FluAppBar {
            id: bar
            width: frame.width
            showStayTop: true
        }
    }
    WindowAgent { id: agent }

    TestCase {
        name: "WindowAgentFromQml"

        function test_registration() {
            agent.setup(frame)
            agent.setTitleBar(bar)
            agent.setSystemButton(WindowAgent.Minimize, bar.buttonMinimize)
            agent.setSystemButton(WindowAgent.Maximize, bar.buttonMaximize)
            agent.setSystemButton(WindowAgent.Close, bar.buttonClose)
            frame.show()
            tryVerify(function() { return bar.buttonClose.width > 0 })
            verify(frame.flags & Qt.FramelessWindowHint)
            compare(agent.systemButton(WindowAgent.Close), bar.buttonClose)

            const close = bar.buttonClose.mapToItem(null, 20, 15)
            compare(agent.hitTest(Qt.point(close.x, close.y)), WindowAgent.SystemButtonArea)
            // The stay-on-top button is not a system button: the agent leaves it to the bar.
            const pin = bar.buttonStayTop.mapToItem(null, 20, 15)
            compare(agent.hitTest(Qt.point(pin.x, pin.y)), WindowAgent.Caption)
            compare(agent.hitTest(Qt.point(100, 15)), WindowAgent.Caption)
            compare(agent.hitTest(Qt.point(300, 200)), WindowAgent.Client)
            frame.close()
        }
    }
}
