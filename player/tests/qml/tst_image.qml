import QtQuick
import QtTest
import Zelvo.Fluent
import "../../qml"

Item {
    id: root
    width: 400
    height: 300

    Component {
        id: imageComponent
        ZelvoImage {
            width: 200
            height: 120
            asynchronous: true
            property var statuses: []
            onStatusChanged: statuses.push(status)
        }
    }

    TestCase {
        name: "ZelvoImage"
        when: windowShown

        function reloadButton(image) {
            const loader = findChild(image, "overlayLoader")
            return loader && loader.item ? findChild(loader.item, "reloadButton") : null
        }

        // A failing address shows the reload panel; Reload loads again (loading panel), and a second
        // failure shows the reload panel again.
        function test_reloadCycle() {
            const image = createTemporaryObject(imageComponent, root, { source: "file:///nonexistent/zelvo-missing.png" })
            tryCompare(image, "status", Image.Error)
            let button = reloadButton(image)
            verify(button)
            verify(button.visible)
            compare(button.text, "Reload")
            image.statuses = []
            mouseClick(button)
            tryCompare(image, "status", Image.Error)
            verify(image.statuses.indexOf(Image.Loading) >= 0, "loaded again: " + image.statuses)
            verify(reloadButton(image).visible)
        }

        function test_noOverlayWhenReadyOrEmpty() {
            const image = createTemporaryObject(imageComponent, root, { source: "" })
            compare(findChild(image, "overlayLoader").item, null)
        }

        function test_customListener() {
            let clicks = 0
            const image = createTemporaryObject(imageComponent, root, {
                source: "file:///nonexistent/zelvo-missing.png", clickErrorListener: function() { ++clicks } })
            tryCompare(image, "status", Image.Error)
            mouseClick(reloadButton(image))
            compare(clicks, 1)
            compare(image.status, Image.Error)
        }
    }
}
