pragma Singleton
import QtQuick

// Application-wide switches of the module.
QtObject {
    // True: windows keep the system's frame and title bar; false: FluWindow draws its own FluAppBar.
    property bool useSystemAppBar: false
    property url windowIcon
    property var locale: Qt.locale()
}
