import QtQuick
import QtQuick.Templates as T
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

    // A page scrolled by a Fluent scroll bar at the window's right edge, over the whole window, and a
    // button in the bottom-left corner above it.
    Window {
        id: scrolled
        width: 400
        height: 300
        Flickable {
            anchors.fill: parent
            contentHeight: 1200
            T.ScrollBar.vertical: FluScrollBar { id: pageBar }
            // A row of the page that lies under the bottom edge until the page is scrolled.
            FluButton {
                x: 150
                y: scrolled.height - height
                text: "Row"
            }
        }
        FluButton {
            id: cornerButton
            y: scrolled.height - height
            text: "Corner"
        }
    }
    WindowAgent { id: scrolledAgent }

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

    TestCase {
        name: "WindowAgentBandUnderControls"
        when: windowShown

        // The band along the edges resizes where no control lies; a control in it takes its press.
        function test_band_data() {
            return [
                { tag: "the scroll bar's thumb in the band", x: 396, y: 20, area: WindowAgent.Client },
                { tag: "the track below the thumb", x: 396, y: 250, area: WindowAgent.ResizeBorder },
                { tag: "the outer column beside the thumb", x: 399, y: 20, area: WindowAgent.ResizeBorder },
                { tag: "the page at the left edge", x: 2, y: 100, area: WindowAgent.ResizeBorder },
                { tag: "the page at the bottom edge", x: 340, y: 298, area: WindowAgent.ResizeBorder },
                { tag: "a button of the page under the bottom edge", x: 170, y: 298, area: WindowAgent.ResizeBorder },
                { tag: "a button in the corner", x: 2, y: 298, area: WindowAgent.Client },
                { tag: "the button's edge inside the band", x: 10, y: 296, area: WindowAgent.Client }
            ]
        }
        function test_band(data) {
            scrolledAgent.setup(scrolled)
            scrolled.show()
            tryVerify(function() { return pageBar.visible && pageBar.size < 1 && pageBar.height > 0 })
            // The thumb at the top, 6 wide, 2 from the window's right edge.
            const thumb = pageBar.contentItem.mapToItem(null, 0, 0)
            compare(Math.round(thumb.x), 392)
            compare(pageBar.contentItem.width, 6)
            compare(scrolledAgent.hitTest(Qt.point(data.x, data.y)), data.area)
        }
    }
}
