import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zelvo.Fluent

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// A panel that slides in from an edge of its window (the right edge by default) over the content,
// closed by a press outside it, Escape or its close button.
T.Popup {
    id: control

    property string title: ""
    property int size: 278
    property int edge: Qt.RightEdge
    property Component header: Component {
        RowLayout {
            FluIconButton {
                Layout.leftMargin: 10
                iconSource: FluentIcons.ChromeClose
                iconSize: 12
                onClicked: control.close()
            }
            FluText {
                Layout.fillWidth: true
                text: control.title
                font: FluTextStyle.Subtitle
                elide: Text.ElideRight
            }
        }
    }
    default property alias content: body.data

    parent: T.Overlay.overlay
    readonly property bool _horizontal: edge === Qt.LeftEdge || edge === Qt.RightEdge
    width: _horizontal ? size : (parent ? parent.width : 0)
    height: _horizontal ? (parent ? parent.height : 0) : size
    x: edge === Qt.RightEdge && parent ? parent.width - width : 0
    y: edge === Qt.BottomEdge && parent ? parent.height - height : 0
    modal: true
    dim: false
    padding: 0
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

    enter: Transition {
        NumberAnimation {
            property: control._horizontal ? "x" : "y"
            from: control.edge === Qt.RightEdge ? (control.parent ? control.parent.width : 0)
                 : control.edge === Qt.LeftEdge ? -control.width
                 : control.edge === Qt.BottomEdge ? (control.parent ? control.parent.height : 0) : -control.height
            to: control.edge === Qt.RightEdge ? (control.parent ? control.parent.width - control.width : 0)
               : control.edge === Qt.BottomEdge ? (control.parent ? control.parent.height - control.height : 0) : 0
            duration: FluTheme.animationEnabled ? 167 : 0
            easing.type: Easing.OutCubic
        }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: FluTheme.animationEnabled ? 83 : 0 }
    }
    background: Rectangle {
        color: FluTheme.dark ? Qt.rgba(32 / 255, 32 / 255, 32 / 255, 1) : Qt.rgba(243 / 255, 243 / 255, 243 / 255, 1)
        FluShadow { radius: 0 }
    }
    contentItem: ColumnLayout {
        spacing: 0
        Loader {
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            sourceComponent: control.header
        }
        Item {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
        }
    }
}
