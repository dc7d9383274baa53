import QtQuick
import Zelvo.Fluent

// The picture of a server, `size` square with corners rounded by 4: the server's icon when it has
// one, else the user's avatar, else the logo of the server's kind; a picture that fails to load
// gives way to the next one. No fade and no placeholder.
Item {
    id: control
    // "image://zelvo/..." sources, empty when absent (ServerListModel's iconSource / avatarSource).
    property string iconSource
    property string avatarSource
    property bool isJellyfin: false
    property real size: 32

    width: size
    height: size

    readonly property url logo: Qt.resolvedUrl(isJellyfin ? "assets/jellyfin.svg" : "assets/emby.svg")
    readonly property var _sources: [iconSource, avatarSource, logo.toString()] // qmllint disable type
    // Which of the three is shown: 0 icon, 1 avatar, 2 logo.
    property int _stage: _firstFrom(0)

    function _firstFrom(stage) {
        for (let i = stage; i < 2; ++i) {
            if (_sources[i] !== "")
                return i
        }
        return 2
    }
    on_SourcesChanged: _stage = _firstFrom(0)

    Image {
        id: picture
        objectName: "avatarPicture"
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        sourceSize: Qt.size(control.size * 2, control.size * 2) // qmllint disable type
        source: control._sources[control._stage]
        // Rounded by drawing its layer as a rounded rectangle (clip is rectangular); the software
        // renderer shows the square picture. No layer while there is no picture to round (as in
        // the start's first frame, before the picture has loaded).
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software && status === Image.Ready
        layer.effect: FluRoundedTexture { radius: 4 }
        onStatusChanged: {
            if (status === Image.Error && control._stage < 2)
                control._stage = control._firstFrom(control._stage + 1)
        }
    }
}
