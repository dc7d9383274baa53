import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Zelvo.Fluent
import DanmuManager

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// Searches the danmaku service's catalogue by keyword, lists the hits, shows the episodes of one and
// loads the comments of the chosen episode. The search data lives in the danmaku manager, so it
// outlives the window.
DialogWindow {
    id: window

    property var stackView: null

    title: qsTr("searchDanmu")

    // The views shared by both pages for a state type: 0 idle, 1 loading, 3 failure; 2 is the page's own.
    component StateViews: Item {
        id: views
        property int type: 0
        property var retryHandler: null
        property bool empty: false
        default property alias success: successHolder.data

        Item {
            id: successHolder
            anchors.fill: parent
            visible: views.type === 2 && !views.empty
        }
        FluProgressRing {
            objectName: "loadingView"
            anchors.centerIn: parent
            visible: views.type === 1
            indeterminate: true
        }
        ColumnLayout {
            objectName: "failureView"
            anchors.centerIn: parent
            visible: views.type === 3
            spacing: 8
            FluTintedImage {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 96
                Layout.preferredHeight: 96
                source: "qrc:/res/icon/error.png"
                color: FluTheme.fontPrimaryColor
            }
            FluText { Layout.alignment: Qt.AlignHCenter; text: qsTr("loadFailure") }
            FluButton {
                objectName: "retryButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 96
                text: qsTr("retry")
                onClicked: {
                    if (views.retryHandler)
                        views.retryHandler() // qmllint disable type
                }
            }
        }
        ColumnLayout {
            objectName: "emptyView"
            anchors.centerIn: parent
            visible: views.type === 2 && views.empty
            spacing: 8
            FluTintedImage {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 96
                Layout.preferredHeight: 96
                source: "qrc:/res/icon/empty.png"
                color: FluTheme.fontPrimaryColor
            }
            FluText { Layout.alignment: Qt.AlignHCenter; text: qsTr("emptyData") }
        }
    }

    Component {
        id: searchPage
        Item {
            id: page
            objectName: "searchPage"

            function search(text) { DanmuManager.searchDanmuAnime(text) }

            Component.onCompleted: {
                keywordBox.text = DanmuManager.danmuAnimeSearchState.keyword
                const type = DanmuManager.danmuAnimeSearchState.type
                if (type !== 1 && type !== 2)
                    search(keywordBox.text)
                debounce.stop()
            }

            Timer {
                id: debounce
                objectName: "searchDebounce"
                interval: 500
                repeat: false
                onTriggered: {
                    if (keywordBox.text !== DanmuManager.danmuAnimeSearchState.keyword)
                        page.search(keywordBox.text)
                }
            }

            ColumnLayout {
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                spacing: 10
                FluTextBox {
                    id: keywordBox
                    objectName: "keywordBox"
                    Layout.fillWidth: true
                    Layout.topMargin: 10
                    onTextChanged: debounce.restart()
                }
                StateViews {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    type: DanmuManager.danmuAnimeSearchState.type
                    empty: DanmuManager.danmuAnimeSearchState.data.length === 0
                    retryHandler: function() { page.search(keywordBox.text) }

                    ListView {
                        objectName: "animeList"
                        anchors.fill: parent
                        clip: true
                        spacing: 20
                        boundsBehavior: Flickable.StopAtBounds
                        T.ScrollBar.vertical: FluScrollBar {}
                        model: DanmuManager.danmuAnimeSearchState.data
                        delegate: Item {
                            id: row
                            required property var modelData
                            required property int index
                            objectName: "animeRow" + index
                            width: ListView.view.width
                            height: 105
                            RoundedPicture {
                                id: cover
                                objectName: "animeCover" + row.index
                                width: 70
                                height: 105
                                radius: 10
                                source: row.modelData.imageUrl
                            }
                            ColumnLayout {
                                anchors.left: cover.right
                                anchors.leftMargin: 10
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 2
                                FluText {
                                    Layout.fillWidth: true
                                    text: row.modelData.animeTitle
                                    textFormat: Text.PlainText
                                    font: FluTextStyle.BodyStrong
                                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                }
                                FluText {
                                    text: qsTr("episodeCount").arg(row.modelData.episodeCount)
                                }
                                FluText {
                                    Layout.fillWidth: true
                                    text: row.modelData.typeDescription
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                }
                                FluText {
                                    Layout.fillWidth: true
                                    text: row.modelData.danmuUrl.name.length > 0 ? row.modelData.danmuUrl.name
                                                                                  : row.modelData.danmuUrl.url
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: window.stackView.push(detailsPage, { anime: row.modelData })
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: detailsPage
        Item {
            id: page
            objectName: "detailsPage"
            property var anime: null

            Component.onCompleted: {
                if (anime)
                    DanmuManager.getDanmuAnimeDetails(anime)
            }

            StateViews {
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                anchors.topMargin: 10
                type: DanmuManager.danmuAnimeDetailsState.type
                empty: DanmuManager.danmuAnimeDetailsState.data.length === 0
                retryHandler: function() { DanmuManager.getDanmuAnimeDetails(page.anime) }

                ListView {
                    objectName: "episodeList"
                    anchors.fill: parent
                    clip: true
                    spacing: 10
                    boundsBehavior: Flickable.StopAtBounds
                    T.ScrollBar.vertical: FluScrollBar {}
                    model: DanmuManager.danmuAnimeDetailsState.data
                    delegate: FluButton {
                        required property var modelData
                        required property int index
                        objectName: "episodeButton" + index
                        width: ListView.view.width
                        text: modelData.episodeTitle
                        onClicked: {
                            DanmuManager.loadSearchDanmu(page.anime, modelData)
                            window.close()
                        }
                    }
                }
            }
        }
    }

    contentDelegate: Component {
        T.StackView {
            id: stack
            objectName: "stackView"
            clip: true
            initialItem: searchPage
            Component.onCompleted: window.stackView = stack
            Component.onDestruction: {
                if (window.stackView === stack)
                    window.stackView = null
            }
            pushEnter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 100 } }
            pushExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 } }
            popEnter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 100 } }
            popExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 } }
        }
    }

    footerItems: [
        Component {
            FluButton {
                objectName: "footerButton"
                width: 200
                text: window.stackView && window.stackView.depth > 1 ? qsTr("back") : qsTr("cancel")
                onClicked: {
                    if (window.stackView && window.stackView.depth > 1)
                        window.stackView.pop()
                    else
                        window.close()
                }
            }
        }
    ]
}
