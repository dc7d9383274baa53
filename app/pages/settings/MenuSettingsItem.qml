pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zelvo.Fluent

// A settings row with a drop-down button: its text is the label of the first entry whose value
// equals `currentValue` (empty when none does), struck through when the entry is. Clicking opens the
// menu below the button, centred on it, the current entry marked; choosing an entry, also the current
// one, reports its value (`requested`, then `changeRequested`; sections write it in a plain handler,
// see SwitchSettingsItem) and closes the menu. Entries: [{ value, label, struck }].
SettingsRow {
    id: item
    property var entries: []
    property var currentValue
    property alias menu: menu
    // The value of the entry chosen last.
    property var requested
    signal changeRequested()

    Layout.fillWidth: true

    readonly property int currentIndex: {
        for (let i = 0; i < entries.length; ++i)
            if (entries[i].value === currentValue)
                return i
        return -1
    }
    readonly property var currentEntry: currentIndex >= 0 ? entries[currentIndex] : null

    FluButton {
        id: button
        objectName: item.objectName !== "" ? item.objectName + "Button" : ""
        text: item.currentEntry ? item.currentEntry.label : ""
        Accessible.name: item.title
        Accessible.description: text
        contentItem: RowLayout {
            spacing: 8
            FluText {
                text: button.text
                textFormat: Text.PlainText
                font.pixelSize: FluTextStyle.Body.pixelSize
                font.strikeout: item.currentEntry ? item.currentEntry.struck === true : false
                color: button.textColor
            }
            FluIcon { iconSource: 0xE313; iconSize: 16; iconColor: button.textColor }
        }
        onClicked: {
            menu.x = (button.width - menu.implicitWidth) / 2
            menu.y = button.height
            menu.open()
        }
        FluMenu {
            id: menu
            objectName: item.objectName !== "" ? item.objectName + "Menu" : ""
            title: item.title
            Instantiator {
                model: item.entries
                delegate: FluMenuItem {
                    required property var modelData
                    required property int index
                    objectName: (item.objectName !== "" ? item.objectName : "menu") + "Entry_" + index
                    text: modelData.label
                    font.strikeout: modelData.struck === true
                    checkable: true
                    checked: index === item.currentIndex
                    onTriggered: {
                        checked = Qt.binding(() => index === item.currentIndex)
                        item.requested = modelData.value
                        item.changeRequested()
                    }
                }
                onObjectAdded: (index, object) => menu.insertItem(index, object)
                onObjectRemoved: (index, object) => menu.removeItem(object)
            }
        }
    }
}
