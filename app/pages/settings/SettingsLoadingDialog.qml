import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The modal loading indicator of a section: open while `shown`; neither a press outside nor Escape
// closes it.
FluPopup {
    id: dialog
    property bool shown: false
    property string title: ""
    onShownChanged: shown ? open() : close()
    // A change that comes while the popup is still fading in or out is applied once it has settled.
    onOpened: if (!shown) close()
    onClosed: if (shown) open()
    Component.onCompleted: if (shown) open()
    contentItem: Item {
        implicitWidth: 120
        implicitHeight: 120
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title
        ZelvoLoading {
            anchors.centerIn: parent
        }
    }
}
