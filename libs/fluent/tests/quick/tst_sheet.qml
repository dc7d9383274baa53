import QtQuick
import QtTest
import Zelvo.Fluent

Item {
    id: root
    width: 800
    height: 500

    FluSheet {
        id: sheet
        title: "Episodes"
        size: 300
        Rectangle { objectName: "sheetBody"; anchors.fill: parent; color: "green" }
    }

    TestCase {
        name: "FluSheet"
        when: windowShown

        function init() { FluTheme.animationEnabled = false }

        // It slides in at the right edge over the whole height and closes on a press outside it.
        function test_openFromRight() {
            sheet.open()
            tryCompare(sheet, "opened", true)
            compare(sheet.width, 300)
            compare(sheet.height, root.height)
            compare(sheet.x, root.width - 300)
            verify(findChild(sheet.contentItem, "sheetBody").height > 0)
            mouseClick(root, 100, 100)
            tryCompare(sheet, "visible", false)
        }
    }
}
