import QtQuick

// A file dialog made the first time it is opened and kept. Without a platform dialog Qt Quick makes
// its own: the dialog's libraries, every image-format plugin and a tree of items, made as soon as a
// FileDialog is declared. Declared in the control row, a playback that never adds a file paid for
// them (about 3 MiB held, and the work right after the first picture). This file imports nothing of
// the dialogs; LocalFileDialog.qml, loaded by address, does.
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
