import QtQuick
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The blocked danmaku words: one text, one entry per line, stored exactly as typed.
SettingsDialog {
    id: dialog
    required property SettingsView settings

    objectName: "blockedWordsDialog"
    title: S.danmuBlockedWords
    dismiss: SettingsDialog.Dismiss.TwoStep
    onPositiveClicked: settings.values.danmuConfig.setBlockedWords(bodyItem ? bodyItem.text : "") // qmllint disable type
    body: Component {
        FluMultilineTextBox {
            id: textBox
            readonly property Item focusTarget: textBox.textArea
            objectName: "blockedWordsText"
            maximumLength: 2000
            maxHeight: 300
            placeholderText: S.danmuBlockedWords
            Component.onCompleted: text = dialog.settings.values.danmuConfig.blockedWords
        }
    }
}
