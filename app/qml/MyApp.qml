import QtQuick

// The root screen of `app`. The navigation shell with its routes takes this place; until then it
// is an empty window in the application's dark look.
Rectangle {
    id: root
    objectName: "rootScreen"
    anchors.fill: parent
    color: "#202020"

    Text {
        anchors.centerIn: parent
        text: "Zelvo Kivra"
        color: "#9e9e9e"
        font.pixelSize: 28
    }
}
