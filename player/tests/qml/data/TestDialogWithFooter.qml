import QtQuick
import Zelvo.Fluent
import "../../../qml"

DialogWindow {
    title: "With footer"
    contentDelegate: Component {
        Rectangle { objectName: "dialogBody"; color: "green" }
    }
    footerItems: [
        Component { FluButton { objectName: "cancelButton"; text: "Cancel" } },
        Component { FluFilledButton { objectName: "confirmButton"; text: "Confirm" } }
    ]
}
