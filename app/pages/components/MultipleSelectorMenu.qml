pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// A titled field choosing any number of `values` (NameIdEntry records). The field shows the chosen
// names joined by " / " (the text of `any` when none), at most two lines. A click opens the list of
// values right under the field, as wide as it; the rows toggle a working copy of the selection, kept
// in the values' order. Closing the list (a click outside, Escape) reports the working selection
// through `picked` only when it differs from `selection`. Rows are built only as they scroll into
// view. A `note` (values that could not be loaded) shows under the field and is read out as an
// alert.
Column {
    id: control

    property string title: ""
    property var values: []
    property var selection: []
    property string note: ""
    readonly property bool opened: dropDown.opened
    readonly property var workingSelection: dropDown.working

    signal picked(var selection)

    spacing: 6

    FluText {
        text: control.title
        font: FluTextStyle.BodyStrong
    }

    T.AbstractButton {
        id: field
        objectName: "selectorField"
        width: control.width
        implicitHeight: Math.max(36, fieldText.implicitHeight + 16)
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.ComboBox
        Accessible.name: control.title
        Accessible.description: fieldText.text
        onClicked: dropDown.opened ? dropDown.close() : dropDown.open()

        background: Rectangle {
            radius: 4
            color: field.hovered ? FluTheme.itemHoverColor : (FluTheme.dark ? Qt.rgba(1, 1, 1, 0.04) : Qt.rgba(1, 1, 1, 0.7))
            border.width: 1
            border.color: FluTheme.dividerColor
            FluFocusRectangle { visible: field.visualFocus; radius: 4 }
        }
        contentItem: Item {
            FluText {
                id: fieldText
                objectName: "selectorText"
                x: 10
                width: parent.width - 46
                anchors.verticalCenter: parent.verticalCenter
                text: ViewControllerRules.selectionText(control.selection)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            FluIcon {
                objectName: "selectorArrow"
                x: parent.width - 30
                anchors.verticalCenter: parent.verticalCenter
                iconSource: dropDown.opened ? FluentIcons.ChevronUp : FluentIcons.ChevronDown
                iconSize: 16
                iconColor: FluTheme.fontSecondaryColor
            }
        }
    }

    FluText {
        objectName: "selectorNote"
        width: control.width
        visible: control.note !== ""
        text: control.note
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: FluTextStyle.Caption
        color: FluTheme.fontSecondaryColor
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    T.Popup {
        id: dropDown
        objectName: "selectorList"

        property var working: []

        y: field.y + field.height + 2
        width: field.width
        height: Math.min(list.contentHeight + topPadding + bottomPadding, 320)
        padding: 4
        // Escape closes the list, not the dialog around it.
        focus: true
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        onAboutToShow: working = control.selection.slice()
        onClosed: {
            if (!ViewControllerRules.sameSelection(working, control.selection))
                control.picked(working)
        }

        background: Rectangle {
            radius: 6
            color: FluTheme.dark ? Qt.rgba(45 / 255, 45 / 255, 45 / 255, 1) : Qt.rgba(249 / 255, 249 / 255, 249 / 255, 1)
            border.width: 1
            border.color: FluTheme.dark ? Qt.rgba(26 / 255, 26 / 255, 26 / 255, 1) : Qt.rgba(191 / 255, 191 / 255, 191 / 255, 1)
            FluShadow { radius: 6; elevation: 8; color: "#000000" }
        }
        contentItem: ListView {
            id: list
            objectName: "selectorListView"
            clip: true
            model: control.values
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: true
            Accessible.role: Accessible.List
            Accessible.name: control.title
            T.ScrollBar.vertical: FluScrollBar {}
            delegate: MultipleSelectorMenuItem {
                required property nameIdEntry modelData
                required property int index
                objectName: "selectorRow_" + index
                width: ListView.view.width
                text: modelData.name
                selected: ViewControllerRules.isSelected(dropDown.working, modelData)
                onClicked: dropDown.working = ViewControllerRules.toggle(dropDown.working, control.values, modelData)
            }
        }
    }
}
