import QtQuick

// A small heading in the pane (hidden while the pane is closed), with `spacing` below it.
QtObject {
    property string title: ""
    property bool visible: true
    property int spacing: 0
}
