import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The network read speed of the stream.
FluText {
    required property PlayerScreenModel player
    objectName: "bufferSpeedText"
    text: player.bufferSpeedText
    color: "#F8F8F8"
    font.pixelSize: 14
    // Readable over a bright picture too.
    style: Text.Outline
    styleColor: Qt.rgba(0, 0, 0, 0.6)
}
