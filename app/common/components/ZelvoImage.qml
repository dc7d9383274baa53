import QtQuick

// A picture through the shared image cache ("image://zelvo/..." sources) with a placeholder box while
// it loads and an error box when it fails or has no address. The picture fades in over 100 ms while
// the placeholder fades out. Both boxes are the control's size and hold `placeholder`, respectively
// `errorView`, or nothing.
//
// Without a size the control takes the picture's own size, and no room at all while there is none.
Item {
    id: control

    // Empty: no address (the error box at once).
    property string source
    property int fillMode: Image.PreserveAspectCrop
    property int horizontalAlignment: Image.AlignHCenter
    property int verticalAlignment: Image.AlignVCenter
    property Component placeholder: null
    property Component errorView: null
    // Fade the picture in (avatars and icons do not).
    property bool fade: true

    readonly property int status: source === "" ? Image.Error : picture.status
    readonly property bool showsError: status === Image.Error
    readonly property bool showsPlaceholder: source !== "" && (picture.status === Image.Loading
                                                               || picture.status === Image.Null)

    implicitWidth: picture.status === Image.Ready ? picture.implicitWidth : 0
    implicitHeight: picture.status === Image.Ready ? picture.implicitHeight : 0

    Image {
        id: picture
        objectName: "zelvoImagePicture"
        anchors.fill: parent
        source: control.source
        asynchronous: true
        cache: true
        fillMode: control.fillMode
        horizontalAlignment: control.horizontalAlignment
        verticalAlignment: control.verticalAlignment
        visible: control.source !== ""
        opacity: status === Image.Ready ? 1 : 0
        Behavior on opacity {
            enabled: control.fade
            NumberAnimation { duration: 100 }
        }
    }

    Loader {
        objectName: "zelvoImagePlaceholder"
        anchors.fill: parent
        active: control.placeholder !== null && (control.showsPlaceholder || opacity > 0)
        sourceComponent: control.placeholder
        opacity: control.showsPlaceholder ? 1 : 0
        Behavior on opacity {
            enabled: control.fade
            NumberAnimation { duration: 100 }
        }
    }

    Loader {
        objectName: "zelvoImageError"
        anchors.fill: parent
        active: control.errorView !== null && control.showsError
        sourceComponent: control.errorView
    }
}
