import QtQuick
import "../../../qml"

DialogWindow {
    id: dialog
    title: "Test dialog"
    width: 320
    height: 240
    contentDelegate: Component {
        Rectangle { objectName: "dialogBody"; color: "green" }
    }
}
