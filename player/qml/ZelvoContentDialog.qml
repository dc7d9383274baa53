import QtQuick
import Zelvo.Fluent

// The player's content dialog (the error window uses it): title, scrolling message, optional body and
// the neutral, negative and positive buttons in fixed slots.
FluContentDialog {
    neutralText: qsTr("Close")
    negativeText: qsTr("Cancel")
    positiveText: qsTr("OK")
}
