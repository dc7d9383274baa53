import QtQuick
import Zelvo.Fluent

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
