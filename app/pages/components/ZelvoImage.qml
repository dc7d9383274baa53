import QtQuick
import Zelvo.Fluent

// A picture through the shared image cache ("image://zelvo/..." sources) with a placeholder box while
// it loads and an error box when it fails or has no address. When the picture arrives it fades in
// over 100 ms while the placeholder fades out (one animation drives both); a new address shows the
// placeholder at once. Both boxes are the control's size and hold `placeholder`, respectively
// `errorView`, or nothing.
//
// Without a size the control takes the picture's own size, and no room at all while there is none.
//
// With a `radius` the picture and both boxes have corners rounded by it, and with a `fadeStart`
// (a share of the height) the picture fades out from there to the bottom edge: the picture is drawn
// from the Image's own texture as a shape (no offscreen layer), and a box that is a Rectangle takes
// the radius. The software renderer shows square corners and no fade.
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
    property real radius: 0
    // 1: no fade towards the bottom.
    property real fadeStart: 1

    readonly property int status: source === "" ? Image.Error : picture.status
    readonly property bool showsError: status === Image.Error
    readonly property bool showsPlaceholder: source !== "" && (picture.status === Image.Loading
                                                               || picture.status === Image.Null)

    implicitWidth: picture.status === Image.Ready ? picture.implicitWidth : 0
    implicitHeight: picture.status === Image.Ready ? picture.implicitHeight : 0

    readonly property bool _shaped: (radius > 0 || fadeStart < 1) && GraphicsInfo.api !== GraphicsInfo.Software
    // How far the picture has faded in since the last load ended: 0 while loading, 1 once shown
    // (at once when the picture was at hand or fading is off).
    property real _arrival: 1

    // The fade runs on the time that passed since the picture came (FrameAnimation's elapsed time),
    // not on Qt Quick's animation clock: that clock moves by one refresh interval per frame until it
    // decides that frames are late, so where frames take longer (a software rasteriser, a start) a
    // 100 ms fade lasted six frames, one and a half to three times as long.
    FrameAnimation {
        id: arrival
        onTriggered: {
            const shown = elapsedTime / 0.1
            control._arrival = Math.min(1, shown)
            if (shown >= 1)
                stop()
        }
    }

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
        // Shaped, the picture is drawn by the shape below from this item's texture.
        visible: control.source !== "" && !control._shaped
        opacity: status === Image.Ready ? control._arrival : 0
        onStatusChanged: {
            // A new address: the placeholder at once. No address: the error box (fading the
            // placeholder out).
            if (status === Image.Loading || (status === Image.Null && control.source !== "")) {
                arrival.stop()
                control._arrival = 0
            } else if (control._arrival < 1) {
                if (control.fade) {
                    control._arrival = 0
                    arrival.start()
                } else {
                    control._arrival = 1
                }
            }
        }
    }

    FluRoundedTexture {
        anchors.fill: parent
        visible: control._shaped && control.source !== ""
        opacity: picture.opacity
        source: control._shaped ? picture : null
        radius: control.radius
        fadeStart: control.fadeStart
        fillMode: control.fillMode
        horizontalAlignment: control.horizontalAlignment
        verticalAlignment: control.verticalAlignment
    }

    // Made once and kept, hidden while the picture is shown: a tile of a scrolled grid passed on to
    // another item shows it again at once, and making and dropping a box for every tile coming into
    // view cost the GUI thread more than keeping one per picture.
    Loader {
        objectName: "zelvoImagePlaceholder"
        anchors.fill: parent
        active: control.placeholder !== null
        visible: opacity > 0
        sourceComponent: control.placeholder
        onLoaded: control._roundBox(item)
        opacity: control.showsPlaceholder ? 1 : 1 - control._arrival
    }

    Loader {
        objectName: "zelvoImageError"
        anchors.fill: parent
        active: control.errorView !== null && control.showsError
        sourceComponent: control.errorView
        onLoaded: control._roundBox(item)
    }

    function _roundBox(box) {
        if (_shaped && radius > 0 && box && box.radius !== undefined)
            box.radius = Qt.binding(() => control.radius)
    }
}
