import QtQuick
import Zelvo.Fluent

// The search box: a text box with the magnifier in front at all times and a clear button while text is
// being edited.
FluTextBox {
    id: control

    iconSource: FluentIcons.Search
    cleanEnabled: true
    implicitWidth: 320
    implicitHeight: 32
}
