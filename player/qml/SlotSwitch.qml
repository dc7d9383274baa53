pragma ComponentBehavior: Bound
import QtQuick
import Zelvo.Fluent

// Two segments "1" and "2" that choose the subtitle slot being edited; the active one is raised.
Row {
    id: root

    property bool primary: true

    spacing: 2

    Repeater {
        model: [true, false]
        delegate: Rectangle {
            id: segment
            required property bool modelData
            required property int index
            readonly property bool active: root.primary === modelData
            objectName: "slotSegment" + (index + 1)
            width: 28
            height: 24
            radius: 4
            color: active ? (FluTheme.dark ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(1, 1, 1, 1))
                          : (area.containsMouse ? FluTheme.itemHoverColor : "transparent")
            Accessible.role: Accessible.RadioButton
            Accessible.name: segment.index === 0 ? qsTr("Subtitle 1") : qsTr("Subtitle 2")
            Accessible.checkable: true
            Accessible.checked: segment.active
            Accessible.onPressAction: root.primary = segment.modelData
            border.width: active ? 1 : 0
            border.color: FluTheme.dividerColor
            FluText {
                anchors.centerIn: parent
                text: segment.index === 0 ? "1" : "2"
                color: segment.active ? FluTheme.fontPrimaryColor : FluTheme.fontSecondaryColor
            }
            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.primary = segment.modelData
            }
        }
    }
}
