pragma ComponentBehavior: Bound
import QtQuick
import ZelvoApp

// A misspelt member of a record a delegate is given: a version of the media information has `title`.
Column {
    Repeater {
        model: []
        delegate: Text {
            required property mediaInfoSource modelData
            text: modelData.titel
        }
    }
}
