import QtQuick
import Zelvo.Fluent

// The ring shown while mpv loads, buffers or seeks, whether the controls are shown or not.
FluProgressRing {
    required property var player
    objectName: "playerLoading"
    visible: player.isLoading
}
