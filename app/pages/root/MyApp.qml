import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The root screen of `app`: themes the application from the settings, shows the navigation shell
// (or, over it, a full-window page such as the in-app player) and the error toasts at the bottom.
Item {
    id: root
    objectName: "rootScreen"
    anchors.fill: parent

    // The screen's background is the window's clear, in the theme's colour. A fill of the root's
    // own would be drawn over that clear in every frame, and under a software rasteriser a
    // full-window fill is a large share of each frame of a scrolling grid.
    Binding {
        target: root.Window.window
        when: root.Window.window !== null
        property: "color"
        value: FluTheme.windowBackgroundColor
    }

    readonly property var accents: [FluColors.Yellow, FluColors.Orange, FluColors.Red, FluColors.Magenta,
                                    FluColors.Purple, FluColors.Blue, FluColors.Teal, FluColors.Green]

    // The in-app player fills the window and its overlay is always dark, whatever the setting.
    readonly property bool playerShown: Router.fullWindow && Router.currentPath === "/player"
    Binding { target: FluTheme; property: "darkMode"; value: root.playerShown ? FluThemeType.Dark : AppShell.darkMode }
    Binding { target: FluTheme; property: "accentColor"; value: root.accents[AppShell.accentIndex] }
    // The application's typeface where the system has it; elsewhere the toolkit's own.
    Binding {
        target: FluTextStyle
        property: "family"
        value: "Microsoft YaHei"
        when: Qt.fontFamilies().indexOf("Microsoft YaHei") >= 0 // qmllint disable type
    }

    MyHomePage {
        id: homePage
        objectName: "myHomePage"
        anchors.fill: parent
        visible: !Router.fullWindow
        enabled: visible
    }

    // Pages outside the shell fill the window; the back mouse button pops them too.
    Item {
        id: fullWindow
        objectName: "fullWindowStack"
        anchors.fill: parent
        visible: Router.fullWindow
        Repeater {
            model: Router.rootStack
            delegate: RoutePageView {
                required property var page
                required property bool isTop
                anchors.fill: parent
                routePage: page
                visible: isTop
            }
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.BackButton
            onPressed: (mouse) => Router.handlePointerPress(mouse.buttons)
        }
    }

    FluInfoBar {
        id: toasts
        objectName: "toasts"
        anchors.fill: parent
        alignBottom: true
        closable: true
        copyText: S.copy
        layoutY: 24
    }
    Connections {
        target: ToastBar
        function onToast(text, error, whole) {
            if (error)
                toasts.showError(text, ToastBar.durationMs, "", whole) // qmllint disable type
            else
                toasts.showInfo(text, ToastBar.durationMs, "", whole)
        }
    }

    // The Trakt authorisation was refused at a renewal: one button that closes the dialog. Made
    // when it is needed and gone once closed: most starts never show it.
    Component {
        id: traktAuthExpiredDialog
        FluContentDialog {
            objectName: "traktAuthExpiredDialog"
            buttonFlags: FluContentDialogType.PositiveButton
            onClosed: destroy()
        }
    }
    // The one shown, if any: a second refusal while it is open updates it rather than stacking
    // another over it.
    property var _traktAuthExpiredShown: null
    Connections {
        target: AppShell
        function onTraktAuthExpired(title, content, confirm) {
            const texts = { title: title, message: content, positiveText: confirm }
            if (root._traktAuthExpiredShown) {
                Object.assign(root._traktAuthExpiredShown, texts)
                return
            }
            const dialog = traktAuthExpiredDialog.createObject(root, texts)
            if (!dialog)
                return
            root._traktAuthExpiredShown = dialog
            dialog.closed.connect(() => { root._traktAuthExpiredShown = null }) // qmllint disable type
            dialog.open() // qmllint disable type
        }
    }
}
