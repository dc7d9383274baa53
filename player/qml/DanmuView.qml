import QtQuick
import QtWebEngine
import QtWebChannel
import DanmuManager
import InfoBarHelper

// The danmaku layer: the danmaku page in a transparent web view that takes no input. The page-bound
// signals of the danmaku manager reach the page one to one through the web channel object
// "danmakuManager"; the page reports back once, when it is ready.
Item {
    id: root

    QtObject {
        id: relay

        WebChannel.id: "danmakuManager" // qmllint disable type

        signal load(string path)
        signal updateTime(int time)
        signal pause()
        signal resume()
        signal setScrollSpeed(double speed)
        signal setScale(double scale)
        signal setOpacity(double opacity)
        signal setMaxScrollLines(int maxLines)
        signal setMaxTopLines(int maxLines)
        signal setMaxBottomLines(int maxLines)
        signal setBold(bool bold)
        signal setBlockedWords(string blockedWords)
        signal clear()

        function jsInitialized() {
            DanmuManager.jsInitialized()
        }
    }

    Connections {
        target: DanmuManager
        function onLoad(path) { relay.load(path) }
        function onUpdateTime(time) { relay.updateTime(time) }
        function onPause() { relay.pause() }
        function onResume() { relay.resume() }
        function onSetScrollSpeed(speed) { relay.setScrollSpeed(speed) }
        function onSetScale(scale) { relay.setScale(scale) }
        function onSetOpacity(opacity) { relay.setOpacity(opacity) }
        function onSetMaxScrollLines(maxLines) { relay.setMaxScrollLines(maxLines) }
        function onSetMaxTopLines(maxLines) { relay.setMaxTopLines(maxLines) }
        function onSetMaxBottomLines(maxLines) { relay.setMaxBottomLines(maxLines) }
        function onSetBold(bold) { relay.setBold(bold) }
        function onSetBlockedWords(blockedWords) { relay.setBlockedWords(blockedWords) }
        function onClear() { relay.clear() }
    }

    WebChannel {
        id: channel
        registeredObjects: [relay]
    }

    WebEngineView {
        id: webView
        objectName: "danmakuWebView"
        anchors.fill: parent
        enabled: false
        backgroundColor: "transparent"
        webChannel: channel
        url: "qrc:/res/danmaku/danmaku.html"

        onJavaScriptConsoleMessage: (level, message, lineNumber, sourceID) => {
            let levelName = ""
            if (level === WebEngineView.InfoMessageLevel)
                levelName = "INFO"
            else if (level === WebEngineView.WarningMessageLevel)
                levelName = "WARN"
            else if (level === WebEngineView.ErrorMessageLevel)
                levelName = "ERROR"
            if (level === WebEngineView.ErrorMessageLevel)
                InfoBarHelper.showError(message + "(" + sourceID + ":" + lineNumber + ")")
            console.log("[WebEngine " + levelName + "] " + sourceID + ":" + lineNumber + ": " + message)
        }
    }
}
