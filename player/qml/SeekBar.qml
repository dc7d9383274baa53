pragma ComponentBehavior: Bound
import QtQuick
import Zelvo.Fluent
import MpvPlayer

// The position row of the player controls: elapsed time, a slider with the played and the buffered
// part and a dot per chapter, and the total time. Dragging or clicking the slider seeks on release;
// a click on a dot jumps to its chapter. The tool tip tells the time under the pointer, the dragged
// time or the chapter under the pointer.
Item {
    id: root

    // The player, handed in by the controls.
    required property MpvPlayer player

    // A time in seconds as the controls show it: h:mm:ss from an hour of duration, else mm:ss.
    function labelTime(posSeconds, durationSeconds) {
        const p = Math.floor(Math.abs(posSeconds))
        const hours = Math.floor(p / 3600)
        const minutes = Math.floor((p % 3600) / 60)
        const seconds = p % 60
        const two = (n) => (n < 10 ? "0" : "") + n
        if (durationSeconds >= 3600)
            return hours + ":" + two(minutes) + ":" + two(seconds)
        return two(minutes) + ":" + two(seconds)
    }

    implicitHeight: 32

    FluText {
        id: leftText
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: root.labelTime(root.player.position, root.player.duration)
        font: FluTextStyle.Body
        color: FluTheme.fontPrimaryColor
        style: Text.Raised
        styleColor: "black"
    }

    FluText {
        id: rightText
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: root.labelTime(root.player.duration, root.player.duration)
        font: FluTextStyle.Body
        color: FluTheme.fontPrimaryColor
        style: Text.Raised
        styleColor: "black"
    }

    ZelvoSlider {
        id: slider
        objectName: "seekSlider"

        property var hoveredChapter: null
        readonly property int hoverTime: {
            const span = slider.availableWidth - slider.handleWidth
            if (span <= 0)
                return 0
            const ratio = (sliderHover.pointX - slider.leftPadding - slider.handleWidth / 2) / span
            return Math.round(Math.max(0, Math.min(slider.to, ratio * slider.to)))
        }

        anchors.left: leftText.right
        anchors.right: rightText.left
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        from: 0
        to: Math.max(1, root.player.duration)
        value: Math.min(root.player.duration, root.player.seekingPosition !== -1 ? root.player.seekingPosition : root.player.position)
        secondaryValue: Math.min(root.player.duration, root.player.bufferPos)
        tooltipEnabled: false
        trackWidth: 4
        Accessible.name: qsTr("Playback position")
        Accessible.description: leftText.text + " / " + rightText.text

        onMoved: root.player.setSeekingPosition(Math.trunc(slider.value))
        onPressedChanged: {
            if (!slider.pressed) {
                root.player.seekTo(Math.trunc(slider.value))
                root.player.setSeekingPosition(-1)
            }
        }
        // Keyboard seeking belongs to the player's key handling, never to the slider.
        Keys.onLeftPressed: (event) => { event.accepted = true }
        Keys.onRightPressed: (event) => { event.accepted = true }

        HoverHandler {
            id: sliderHover
            property real pointX: point.position.x
        }

        Repeater {
            model: !root.player.item.isInvalidChapters && slider.horizontal ? root.player.item.chapters : []

            delegate: Rectangle {
                id: dot
                objectName: "chapterDot"

                required property var modelData
                readonly property real chapterTime: modelData.startPositionTicks / 10000000
                readonly property real ratio: chapterTime / slider.to
                readonly property bool reached: chapterTime <= root.player.position
                readonly property real centerX: x + width / 2
                readonly property real handleCenterX: slider.handle ? slider.handle.x + slider.handle.width / 2 : -1e9

                visible: ratio > 0 && ratio < 1
                width: 8
                height: 8
                radius: 4
                x: slider.leftPadding + slider.handleWidth / 2 + (slider.availableWidth - slider.handleWidth) * ratio - 4
                y: slider.topPadding + (slider.availableHeight - height) / 2
                color: reached || dotArea.containsMouse ? FluTheme.primaryColor : (FluTheme.dark ? "white" : "black")
                opacity: reached ? 1.0 : 0.8

                MouseArea {
                    id: dotArea
                    anchors.fill: parent
                    // Where the handle covers the dot, the handle takes the press.
                    enabled: Math.abs(dot.centerX - dot.handleCenterX) > slider.handleWidth / 2
                    hoverEnabled: true
                    preventStealing: true
                    onEntered: {
                        slider.hoveredChapter = dot.modelData
                        sliderHover.enabled = false
                    }
                    onExited: {
                        slider.hoveredChapter = null
                        sliderHover.enabled = true
                    }
                    onClicked: {
                        root.player.seekTo(Math.trunc(dot.chapterTime))
                        root.player.setSeekingPosition(-1)
                    }
                }
            }
        }

        FluTooltip {
            id: tip
            objectName: "seekTooltip"
            visible: slider.hoveredChapter !== null || sliderHover.hovered || slider.pressed
            text: {
                if (slider.hoveredChapter !== null)
                    return slider.hoveredChapter.name + "\n"
                        + root.labelTime(slider.hoveredChapter.startPositionTicks / 10000000, root.player.duration)
                return root.labelTime(slider.pressed ? slider.value : slider.hoverTime, root.player.duration)
            }
            x: {
                let centre
                if (slider.hoveredChapter !== null)
                    centre = slider.leftPadding + slider.handleWidth / 2 + (slider.availableWidth - slider.handleWidth)
                             * (slider.hoveredChapter.startPositionTicks / 10000000 / slider.to)
                else if (slider.pressed)
                    centre = slider.handle.x + slider.handle.width / 2
                else
                    centre = sliderHover.pointX
                return centre - implicitWidth / 2
            }
            y: -implicitHeight
        }
    }
}
