import QtQuick
import Zelvo.Fluent

// A delegate reading an id of its file without the file being bound to its components: at run time
// the name may not be what the delegate finds.
Column {
    id: root
    property bool hideResume: false
    Repeater {
        model: 2
        delegate: FluText { required property int index; text: root.hideResume ? "" : String(index) }
    }
}
