import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// One row of a multiple selector's list: a check box and the value's name. A click anywhere on the
// row toggles it.
T.ItemDelegate {
    id: control

    property bool selected: false

    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    implicitHeight: 36
    padding: 0
    leftPadding: 10
    rightPadding: 10
    Accessible.role: Accessible.CheckBox
    Accessible.name: control.text
    Accessible.checkable: true
    Accessible.checked: control.selected

    background: Rectangle {
        radius: 4
        color: control.pressed ? FluTheme.itemPressColor : control.hovered ? FluTheme.itemHoverColor : "transparent"
    }
    contentItem: Row {
        spacing: 8
        // Drawn only: the row takes the click and carries the name.
        Rectangle {
            objectName: "selectorCheck"
            width: 18
            height: 18
            radius: 4
            anchors.verticalCenter: parent.verticalCenter
            color: control.selected ? FluTheme.primaryColor : "transparent"
            border.width: control.selected ? 0 : 1
            border.color: FluTheme.fontSecondaryColor
            FluIcon {
                anchors.centerIn: parent
                visible: control.selected
                iconSource: FluentIcons.CheckMark
                iconSize: 14
                iconColor: FluTheme.dark ? "#000000" : "#FFFFFF"
            }
        }
        FluText {
            objectName: "selectorRowName"
            width: control.availableWidth - 26
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
        }
    }
}
