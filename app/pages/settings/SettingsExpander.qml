import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent

// A collapsible section: a header row (at least 64 high) with an arrow, and its rows below, grown
// from the top edge over the theme's animation. Collapsed when created; the header only expands and
// collapses. While collapsed the rows are hidden, so Tab does not reach them.
ColumnLayout {
    id: section

    property int iconSource: 0
    property string iconFamily: ""
    property string title: ""
    property string description: ""
    property real insetLeft: 16
    property real insetTop: 16
    property real insetRight: 16
    property real insetBottom: 16
    property bool expanded: false
    property real progress: expanded ? 1 : 0
    default property alias rows: rowsColumn.data
    readonly property alias header: headerRow

    spacing: 0
    Layout.fillWidth: true

    Behavior on progress {
        enabled: FluTheme.animationEnabled
        NumberAnimation { duration: 167; easing.type: Easing.InOutQuad }
    }

    SettingsRow {
        id: headerRow
        objectName: section.objectName !== "" ? section.objectName + "Header" : ""
        Layout.fillWidth: true
        minimumHeight: 64
        clickable: true
        iconSource: section.iconSource
        iconFamily: section.iconFamily
        title: section.title
        description: section.description
        insetLeft: section.insetLeft
        insetTop: section.insetTop
        insetRight: section.insetRight
        insetBottom: section.insetBottom
        Accessible.role: Accessible.Button
        Accessible.checkable: true
        Accessible.checked: section.expanded
        onClicked: section.expanded = !section.expanded

        FluIcon {
            iconSource: section.expanded ? 0xE316 : 0xE313
            iconSize: 20
            iconColor: FluTheme.fontPrimaryColor
        }
    }
    Item {
        id: body
        Layout.fillWidth: true
        Layout.preferredHeight: (rowsColumn.implicitHeight + 2) * section.progress
        clip: true
        visible: section.progress > 0
        ColumnLayout {
            id: rowsColumn
            y: 2
            width: body.width
            spacing: 2
        }
    }
}
