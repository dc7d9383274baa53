pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent

// A drop-down field: shows the current entry of `model` (an array of texts, or of objects whose
// `textRole` names them) and
// opens the list of entries below itself; choosing one sets `currentIndex` and emits `activated`.
T.ComboBox {
    id: control

    property bool disabled: false
    // Read by screen readers before the current entry, like a field's label.
    property string label: ""

    hoverEnabled: true
    enabled: !disabled
    focusPolicy: Qt.TabFocus
    font: FluTextStyle.Body
    leftPadding: 10
    rightPadding: 36
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    Accessible.role: Accessible.ComboBox
    Accessible.name: control.label !== "" ? control.label : control.displayText
    Accessible.description: control.displayText

    delegate: FluItemDelegate {
        required property int index
        required property var modelData
        width: ListView.view ? ListView.view.width : implicitWidth
        text: control.textRole && modelData && typeof modelData === "object" ? String(modelData[control.textRole])
                                                                             : String(modelData)
        highlighted: control.highlightedIndex === index
        Accessible.role: Accessible.ListItem
        Accessible.name: text
    }
    indicator: FluIcon {
        x: control.width - width - 10
        y: (control.height - height) / 2
        iconSource: FluentIcons.ChevronDown
        iconSize: 16
        iconColor: control.enabled ? FluTheme.fontPrimaryColor : FluTheme.fontTertiaryColor
    }
    contentItem: FluText {
        text: control.displayText
        font: control.font
        color: control.enabled ? FluTheme.fontPrimaryColor : FluTheme.fontTertiaryColor
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        implicitWidth: 160
        implicitHeight: 32
        radius: 4
        color: !control.enabled ? (FluTheme.dark ? Qt.rgba(59 / 255, 59 / 255, 59 / 255, 1) : Qt.rgba(251 / 255, 251 / 255, 251 / 255, 1))
                                : control.hovered ? (FluTheme.dark ? Qt.rgba(68 / 255, 68 / 255, 68 / 255, 1) : Qt.rgba(246 / 255, 246 / 255, 246 / 255, 1))
                                                  : (FluTheme.dark ? Qt.rgba(62 / 255, 62 / 255, 62 / 255, 1) : Qt.rgba(254 / 255, 254 / 255, 254 / 255, 1))
        border.width: 1
        border.color: FluTheme.dividerColor
        FluFocusRectangle {
            visible: control.visualFocus
            radius: 4
        }
    }
    popup: T.Popup {
        y: control.height + 2
        width: control.width
        implicitHeight: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, 320)
        padding: 4
        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: FluTheme.animationEnabled ? 83 : 0 }
        }
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.delegateModel
            currentIndex: control.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
            T.ScrollBar.vertical: FluScrollBar {}
        }
        background: Rectangle {
            radius: 6
            color: FluTheme.dark ? Qt.rgba(45 / 255, 45 / 255, 45 / 255, 1) : Qt.rgba(249 / 255, 249 / 255, 249 / 255, 1)
            border.width: 1
            border.color: FluTheme.dark ? Qt.rgba(26 / 255, 26 / 255, 26 / 255, 1) : Qt.rgba(191 / 255, 191 / 255, 191 / 255, 1)
            FluShadow { radius: 6 }
        }
    }
}
