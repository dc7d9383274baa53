import QtQuick

// A divider line between groups of pane items.
QtObject {
    property bool visible: true
    property int spacing: 4
}
