pragma ComponentBehavior: Bound
import QtQuick
import Zelvo.Fluent

// The faulty files below, mended: the check passes it.
Column {
    id: root
    property bool hideResume: false
    FluButton { text: "Play"; highlighted: root.hideResume }
    Repeater {
        model: 2
        delegate: FluText { required property int index; text: root.hideResume ? "" : String(index) }
    }
}
