import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The ring shown while mpv loads, buffers or seeks, whether the controls are shown or not.
FluProgressRing {
    required property PlayerScreenModel player
    objectName: "playerLoading"
    visible: player.isLoading
}
