import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent

// Its optional buttons are made by Loaders, which refuse components bound to their file (Qt 6.4),
// so the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The caption of a frameless window: an optional title at the left and, at the right, the buttons for
// light/dark, stay on top, minimise, maximise or restore, and close. Drag the bar to move the window,
// double-click it to maximise or restore. Hand `buttonMinimize`, `buttonMaximize` and `buttonClose` to
// a WindowAgent so that they stay out of the caption's drag area.
Rectangle {
    id: control

    property var window: Window.window
    property string title: ""
    property string darkText: qsTr("Dark")
    property string lightText: qsTr("Light")
    property string minimizeText: qsTr("Minimize")
    property string restoreText: qsTr("Restore")
    property string maximizeText: qsTr("Maximize")
    property string closeText: qsTr("Close")
    property string stayTopText: qsTr("Sticky on Top")
    property string stayTopCancelText: qsTr("Sticky on Top cancelled")
    property color textColor: FluTheme.fontPrimaryColor
    property color minimizeNormalColor: FluTheme.itemNormalColor
    property color minimizeHoverColor: FluTheme.itemHoverColor
    property color minimizePressColor: FluTheme.itemPressColor
    property color maximizeNormalColor: FluTheme.itemNormalColor
    property color maximizeHoverColor: FluTheme.itemHoverColor
    property color maximizePressColor: FluTheme.itemPressColor
    property color closeNormalColor: "transparent"
    property color closeHoverColor: Qt.rgba(251 / 255, 115 / 255, 115 / 255, 1)
    property color closePressColor: Qt.rgba(251 / 255, 115 / 255, 115 / 255, 0.8)
    property bool showDark: false
    property bool showStayTop: false
    property bool showMinimize: true
    property bool showMaximize: true
    property bool showClose: true
    property bool dragEnabled: true
    property bool stayTop: false
    property bool isRestore: window ? (window.visibility === Window.Maximized || window.visibility === Window.FullScreen) : false
    property bool resizable: window ? !(window.width === window.minimumWidth && window.width === window.maximumWidth
                                        && window.height === window.minimumHeight && window.height === window.maximumHeight)
                                    : false
    property var darkClickListener: function() {
        FluTheme.darkMode = FluTheme.dark ? FluThemeType.Light : FluThemeType.Dark
    }
    property var stayTopClickListener: function() {
        if (!control.window)
            return
        control.stayTop = !control.stayTop
        if (control.stayTop)
            control.window.flags = control.window.flags | Qt.WindowStaysOnTopHint
        else
            control.window.flags = control.window.flags & ~Qt.WindowStaysOnTopHint
    }
    property var minClickListener: function() { if (control.window) control.window.showMinimized() }
    property var maxClickListener: function() {
        if (!control.window)
            return
        if (control.window.visibility === Window.Maximized)
            control.window.showNormal()
        else
            control.window.showMaximized()
    }
    property var closeClickListener: function() { if (control.window) control.window.close() }
    // Made only while asked for (`showDark`, `showStayTop`); null otherwise.
    readonly property QtObject buttonDark: darkLoader.item
    readonly property QtObject buttonStayTop: stayTopLoader.item
    property alias buttonMinimize: minimizeButton
    property alias buttonMaximize: maximizeButton
    property alias buttonClose: closeButton
    property alias layoutStandardbuttons: buttonRow

    color: "transparent"
    implicitHeight: 30
    height: visible ? 30 : 0
    z: 65535

    MouseArea {
        anchors.fill: parent
        enabled: control.dragEnabled
        acceptedButtons: Qt.LeftButton
        onPressed: if (control.window) control.window.startSystemMove()
        onDoubleClicked: if (control.resizable) control.maxClickListener() // qmllint disable type
    }

    FluText {
        text: control.title
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        color: control.textColor
        elide: Text.ElideRight
        width: Math.max(0, buttonRow.x - 20)
    }

    RowLayout {
        id: buttonRow
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: parent.height
        spacing: 0

        // The optional buttons are made only where a window asks for them: most windows show neither.
        Loader {
            id: darkLoader
            Layout.preferredWidth: 40
            Layout.preferredHeight: 30
            active: control.showDark
            visible: active
            sourceComponent: FluIconButton {
                radius: 0
                iconSource: FluentIcons.Contrast
                iconSize: 15
                iconColor: control.textColor
                text: FluTheme.dark ? control.lightText : control.darkText
                onClicked: control.darkClickListener() // qmllint disable type
            }
        }
        Loader {
            id: stayTopLoader
            Layout.preferredWidth: 40
            Layout.preferredHeight: 30
            active: control.showStayTop
            visible: active
            sourceComponent: FluIconButton {
                radius: 0
                iconSource: FluentIcons.Pinned
                iconSize: 14
                iconColor: control.stayTop ? FluTheme.primaryColor : control.textColor
                text: control.stayTop ? control.stayTopCancelText : control.stayTopText
                onClicked: control.stayTopClickListener() // qmllint disable type
            }
        }
        FluIconButton {
            id: minimizeButton
            Layout.preferredWidth: 40
            Layout.preferredHeight: 30
            visible: control.showMinimize
            radius: 0
            iconSource: FluentIcons.ChromeMinimize
            iconSize: 11
            iconColor: control.textColor
            normalColor: control.minimizeNormalColor
            hoverColor: control.minimizeHoverColor
            pressedColor: control.minimizePressColor
            text: control.minimizeText
            onClicked: control.minClickListener() // qmllint disable type
        }
        FluIconButton {
            id: maximizeButton
            Layout.preferredWidth: 40
            Layout.preferredHeight: 30
            visible: control.resizable && control.showMaximize
            radius: 0
            iconSource: control.isRestore ? FluentIcons.ChromeRestore : FluentIcons.ChromeMaximize
            iconSize: 11
            iconColor: control.textColor
            normalColor: control.maximizeNormalColor
            hoverColor: control.maximizeHoverColor
            pressedColor: control.maximizePressColor
            text: control.isRestore ? control.restoreText : control.maximizeText
            onClicked: control.maxClickListener() // qmllint disable type
        }
        FluIconButton {
            id: closeButton
            Layout.preferredWidth: 40
            Layout.preferredHeight: 30
            visible: control.showClose
            radius: 0
            iconSource: FluentIcons.ChromeClose
            iconSize: 10
            iconColor: hovered ? "#FFFFFF" : control.textColor
            normalColor: control.closeNormalColor
            hoverColor: control.closeHoverColor
            pressedColor: control.closePressColor
            text: control.closeText
            onClicked: control.closeClickListener() // qmllint disable type
        }
    }
}
