import QtQuick
import Zelvo.Fluent

// A misspelt property of a control of the Fluent module.
Column {
    FluButton {
        text: "Play"
        colour: "red"
    }
}
