import QtQuick

// One destination of a FluNavigationView pane: a glyph and a title; `tap` when pressed.
QtObject {
    property string key: ""
    property string title: ""
    property int icon: 0
    property bool visible: true
    property bool disabled: false
    property var onTapListener
    signal tap()
}
