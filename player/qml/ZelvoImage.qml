import QtQuick
import Zelvo.Fluent

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// An image with a loading panel while it loads and a reload panel when loading failed.
Image {
    id: control

    property string errorButtonText: qsTr("Reload")
    property var clickErrorListener: function() {
        const address = control.source
        control.source = ""
        control.source = address
    }
    property Component errorItem: defaultErrorItem
    property Component loadingItem: defaultLoadingItem

    Component {
        id: defaultLoadingItem
        Rectangle {
            color: FluTheme.itemHoverColor
            FluProgressRing {
                anchors.centerIn: parent
                visible: control.status === Image.Loading
            }
        }
    }
    Component {
        id: defaultErrorItem
        Rectangle {
            color: FluTheme.itemHoverColor
            FluFilledButton {
                objectName: "reloadButton"
                text: control.errorButtonText
                anchors.centerIn: parent
                visible: control.status === Image.Error
                onClicked: control.clickErrorListener()
            }
        }
    }

    FluLoader {
        objectName: "overlayLoader"
        anchors.fill: parent
        sourceComponent: control.status === Image.Loading ? control.loadingItem
                         : (control.status === Image.Error ? control.errorItem : null)
    }
}
