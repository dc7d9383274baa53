import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Zelvo.Fluent
import Zelvo.VideoStage

// Base window of the player's route dialogs (subtitle settings, danmaku search and settings, skip intro
// and outro): a fixed-size, frameless, application-modal window centred over the main window, with a
// title row, a body and a footer of buttons. FluRouter creates it with the argument
// {mainWindow, player}; closing destroys it, so opening the dialog again starts afresh.
FluWindow {
    id: window

    property Component contentDelegate: Component { Item {} }
    property list<Component> headerItems
    property list<Component> footerItems
    readonly property var mainWindow: argument && argument.mainWindow ? argument.mainWindow : null
    readonly property color footerColor: FluTheme.dark ? Qt.rgba(32 / 255, 32 / 255, 32 / 255, 1) : Qt.rgba(243 / 255, 243 / 255, 243 / 255, 1)

    width: 500
    height: 400
    fixSize: true
    // A dialog of the player's window: the window manager keeps it above the player (also one kept
    // on top) and it never opens under it.
    flags: Qt.Dialog | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    transientParent: mainWindow
    launchMode: FluWindowType.SingleTask
    appBar: null
    fitsAppBarWindows: true
    color: FluTheme.dark ? Qt.rgba(43 / 255, 43 / 255, 43 / 255, 1) : "#FFFFFF"
    closeListener: function(event) {
        event.accepted = true
        window.deleteWindow()
    }

    Component.onCompleted: {
        if (mainWindow) {
            x = mainWindow.x + (mainWindow.width - width) / 2
            y = mainWindow.y + (mainWindow.height - height) / 2
        }
    }

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        color: FluTheme.dark ? Qt.rgba(43 / 255, 43 / 255, 43 / 255, 1) : "#FFFFFF"
        FluShadow {}
    }

    // Dragging anywhere in the top 64 px moves the dialog, once the pointer moves with the button
    // held (a press alone starts nothing).
    WindowMoveArea {
        objectName: "moveArea"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 64
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "header"
            Layout.fillWidth: true
            Layout.topMargin: 20
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            FluText {
                Layout.fillWidth: true
                text: window.title
                font: FluTextStyle.Title
                wrapMode: Text.Wrap
            }
            Repeater {
                model: window.headerItems
                delegate: Loader {
                    required property var modelData
                    sourceComponent: modelData
                }
            }
        }
        Loader {
            objectName: "body"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: window.visible ? window.contentDelegate : null
        }
        Rectangle {
            objectName: "footer"
            Layout.fillWidth: true
            Layout.preferredHeight: 60
            visible: window.footerItems.length > 0
            color: window.footerColor
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                layoutDirection: Qt.LeftToRight
                Repeater {
                    model: window.footerItems
                    delegate: Loader {
                        required property var modelData
                        sourceComponent: modelData
                    }
                }
            }
        }
    }
}
