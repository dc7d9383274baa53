import QtQuick

// Drawn, unseen, in a frame between the window's first and the root screen's. A software rasteriser
// (llvmpipe, no graphics card) compiles the shaders of each new kind of drawing when it first draws
// one, and the root screen's first frame would otherwise do all of that itself: plain, rounded,
// translucent and bordered rectangles, text in the two weights the shell uses, a picture, a clipped
// item. They lie outside the window (drawn all the same: the shaders are set up before anything is
// clipped away) and go when the root screen comes.
Item {
    objectName: "rendererWarmUp"
    x: -400
    y: -400
    width: 320
    height: 160

    Rectangle { width: 20; height: 20; color: "#202020" }
    Rectangle {
        x: 24
        width: 20
        height: 20
        radius: 4
        color: "#40ffffff"
        border.width: 1
        border.color: "#30000000"
        antialiasing: true
    }
    Rectangle { x: 48; width: 20; height: 20; radius: 10; color: "#2b2b2b"; antialiasing: true }
    Text { y: 24; text: "Zelvo Kivra"; font.pixelSize: 14; color: "#f0f0f0" }
    Text { y: 44; text: "Zelvo Kivra"; font.pixelSize: 14; font.weight: Font.DemiBold; color: "#c0f0f0f0" }
    // A small picture with an alpha channel (64 x 64): its shaders are those of any size, where a
    // large one (the empty-state picture is 512 x 512) is decoded on the GUI thread and uploaded
    // whole on the render thread first, on the way to the root screen.
    Image { y: 64; width: 40; height: 40; source: "qrc:/qt/qml/ZelvoApp/pages/components/assets/mpv.png"; smooth: true }
    Item {
        x: 48
        y: 64
        width: 40
        height: 40
        clip: true
        Rectangle { width: 60; height: 60; radius: 6; color: "#60ffffff"; antialiasing: true }
    }
}
