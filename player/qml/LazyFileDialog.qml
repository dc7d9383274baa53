import QtQuick

// A file dialog made the first time it is opened and kept. A file that declares a FileDialog imports
// Qt Quick's dialogs, whose libraries are opened while its types load: declared in the control row,
// every playback opened them beside libmpv's load and held them (with what they bring, about 2 MiB),
// also one that never adds a file. This file imports nothing of the dialogs; LocalFileDialog.qml,
// loaded by address, does.
Loader {
    id: root

    // The file the user chose.
    signal accepted(url file)

    // The dialog once made (a FileDialog; the Loader knows it as a QObject only).
    readonly property var dialog: item

    function open() {
        active = true
        if (dialog)
            dialog.open()
    }

    active: false
    source: "LocalFileDialog.qml"
    onLoaded: dialog.accepted.connect(() => root.accepted(root.dialog.selectedFile))
}
