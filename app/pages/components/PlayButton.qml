import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// The wide Play / Resume button of the item pages. Its fill shows how much of the item was watched:
// the watched share from the left in the other shade of the accent, the rest in the accent. It says
// "Resume" while a position is saved, else "Play". Without a `playAction` it is disabled.
T.AbstractButton {
    id: control

    // The item (model role or JSON object form).
    property var item
    // What a press does; null disables the button.
    property var playAction: null

    readonly property var _state: CoverTiles.playButton(item)
    readonly property bool resume: _state.resume
    readonly property real fill: _state.fill
    readonly property color _accent: FluTheme.accentColor.normal
    readonly property color _watched: FluTheme.dark ? FluTheme.accentColor.lighter : FluTheme.accentColor.darker
    readonly property real _alpha: pressed ? 0.8 : (hovered ? 0.9 : 1)

    enabled: playAction !== null && playAction !== undefined
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitWidth: 256
    implicitHeight: 44
    width: Math.min(implicitWidth, parent ? parent.width : implicitWidth)
    text: resume ? S.resume : S.play
    Accessible.role: Accessible.Button
    Accessible.name: text
    onClicked: if (playAction) playAction() // qmllint disable type
    Keys.onReturnPressed: if (playAction) playAction() // qmllint disable type
    Keys.onEnterPressed: if (playAction) playAction() // qmllint disable type

    background: Rectangle {
        objectName: "playButtonFill"
        radius: 4
        // Hard stops at the watched share: two colours, no blend between them.
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: FluTools.withOpacity(control._watched, control._alpha) }
            GradientStop { position: control.fill; color: FluTools.withOpacity(control._watched, control._alpha) }
            GradientStop { position: Math.min(1, control.fill + 0.0001); color: FluTools.withOpacity(control._accent, control._alpha) }
            GradientStop { position: 1; color: FluTools.withOpacity(control._accent, control._alpha) }
        }
        // Disabled: the whole fill in the theme's disabled colour.
        Rectangle {
            anchors.fill: parent
            radius: 4
            visible: !control.enabled
            color: FluTheme.dark ? Qt.rgba(82 / 255, 82 / 255, 82 / 255, 1) : Qt.rgba(199 / 255, 199 / 255, 199 / 255, 1)
        }
        FluShadow {
            elevation: 8
            radius: 4
        }
        FluFocusRectangle {
            visible: control.visualFocus
            radius: 4
        }
    }

    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: 4
            width: Math.min(implicitWidth, parent.width)
            FluIcon {
                objectName: "playButtonIcon"
                anchors.verticalCenter: parent.verticalCenter
                iconSource: control.resume ? 0xF7D0 : 0xE037
                iconSize: 24
                iconColor: label.color
            }
            FluText {
                id: label
                objectName: "playButtonText"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, control.width - 44)
                text: control.text
                elide: Text.ElideRight
                font.pixelSize: 16
                color: control.enabled ? "#FFFFFF" : FluTheme.fontTertiaryColor
            }
        }
    }
}
