import QtQuick
import QtQuick.Dialogs

// The file dialog behind the "add a file" entries, loaded by address from LazyFileDialog the first
// time a file is asked for.
FileDialog {
}
