import QtQuick
import ZelvoApp

// The main window in or out of full screen.
PlayerIconButton {
    objectName: "fullscreenButton"
    text: WindowHelper.isFullscreen ? S.exitFullscreen : S.fullscreen
    iconSource: WindowHelper.isFullscreen ? 0xE5D1 : 0xE5D0   // fullscreen_exit, fullscreen
    onClicked: WindowHelper.toggleFullscreen()
}
