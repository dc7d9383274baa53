import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Zelvo.Fluent
import ZelvoApp

// The page of one playable item ("/playbackInfo"): by the page state nothing, the loading
// indicator, the error view with its retry, or one scrolling page whose header shows the item
// (backdrop fading out, logo, play row, titles, facts, overview) beside the version and track
// selectors. Play starts the player the settings choose with the page's choices; the search button
// opens the other-sources dialog. Sections below the header join the column `sections`.
Item {
    id: page
    objectName: "playbackInfoScreen"

    property var routePage
    // Sections that follow the header (the page's lists), in order.
    default property alias sections: sectionColumn.data

    readonly property alias holder: holder

    PlaybackInfoPageHolder { id: holder }

    onRoutePageChanged: if (routePage) holder.open(routePage)
    Component.onDestruction: holder.close()

    readonly property var item: holder.item
    // The page's server (another server's copy is shown under that server): links open there.
    readonly property var serverId: routePage && routePage.serverHolder ? routePage.serverHolder.serverId : undefined
    readonly property bool _success: holder.status === PlaybackInfoPageHolder.Success

    ZelvoLoading {
        objectName: "loadingView"
        anchors.fill: parent
        visible: holder.status === PlaybackInfoPageHolder.Loading
    }

    ZelvoError {
        objectName: "errorView"
        anchors.fill: parent
        visible: holder.status === PlaybackInfoPageHolder.Failure
        onRetry: holder.retry()
    }

    Flickable {
        id: scroller
        objectName: "playbackInfoPage"
        anchors.fill: parent
        visible: page._success
        contentWidth: width
        contentHeight: content.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        T.ScrollBar.vertical: FluScrollBar {}

        Column {
            id: content
            width: scroller.width

            // ---- header: backdrop, logo, the play row and texts, the selectors
            Item {
                id: header
                objectName: "itemInfo"
                width: parent.width
                height: page._success ? holder.headerHeight(width, page.Window.window ? page.Window.window.height : page.height) : 0

                ZelvoImage {
                    id: backdrop
                    objectName: "backdrop"
                    anchors.fill: parent
                    source: page.item.backdropSource || ""
                    fillMode: Image.PreserveAspectCrop
                    placeholder: backdropPlaceholder
                    errorView: backdropPlaceholder
                    // Faded out towards the bottom through the mask below (the software renderer
                    // has no shader effects and shows the picture unfaded).
                    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
                    layer.effect: OpacityMask { maskSource: fade }
                }
                // While the picture loads, or when there is none: the card colour with an image mark.
                Component {
                    id: backdropPlaceholder
                    Rectangle {
                        color: FluTheme.dark ? Qt.rgba(1, 1, 1, 0.04) : Qt.rgba(0, 0, 0, 0.03)
                        FluIcon {
                            anchors.centerIn: parent
                            iconSource: 0xE3F4
                            iconSize: 80
                            iconColor: FluTheme.fontTertiaryColor
                        }
                    }
                }
                // Opaque down to 288 pixels, then fading out towards the bottom edge.
                Rectangle {
                    id: fade
                    anchors.fill: parent
                    visible: false
                    gradient: Gradient {
                        GradientStop { position: 0; color: "white" }
                        GradientStop { position: Math.min(1, Math.max(0, 288 / Math.max(1, header.height))); color: "white" }
                        GradientStop { position: 1; color: "transparent" }
                    }
                }
                ZelvoImage {
                    objectName: "logo"
                    x: 24
                    y: 24
                    width: 256
                    height: 256
                    visible: source !== ""
                    source: page.item.logoSource || ""
                    fillMode: Image.PreserveAspectFit
                    horizontalAlignment: Image.AlignLeft
                    verticalAlignment: Image.AlignTop
                    fade: false
                }

                Item {
                    anchors.fill: parent
                    anchors.margins: 24

                    Column {
                        id: infoColumn
                        anchors.left: parent.left
                        anchors.right: selectors.left
                        anchors.rightMargin: selectors.visible ? 24 : 0
                        anchors.bottom: parent.bottom
                        spacing: 8

                        // The play row.
                        Row {
                            objectName: "playRow"
                            spacing: 8
                            PlayButton {
                                objectName: "playButton"
                                // The first to shrink when the row is short of room.
                                width: Math.min(256, Math.max(96, infoColumn.width - 5 * 48))
                                item: holder.itemValue
                                playAction: () => holder.play()
                            }
                            FluIconButton {
                                objectName: "mpvButton"
                                visible: holder.enableExternalMpv
                                anchors.verticalCenter: parent.verticalCenter
                                iconSource: 0xF06A
                                iconSize: 24
                                text: "mpv"
                                onClicked: holder.play(2)
                            }
                            FluIconButton {
                                objectName: "otherSourcesButton"
                                anchors.verticalCenter: parent.verticalCenter
                                iconSource: FluentIcons.Search
                                iconSize: 24
                                text: S.searchOtherSources
                                onClicked: {
                                    holder.showOtherSources()
                                    otherSources.open()
                                }
                            }
                            FluIconButton {
                                objectName: "favoriteButton"
                                anchors.verticalCenter: parent.verticalCenter
                                iconSource: FluentIcons.Heart
                                iconSize: 24
                                iconColor: page.item.isFavorite ? "#E53935" : FluTheme.fontPrimaryColor
                                text: page.item.isFavorite ? S.removeFromFavorites : S.addToFavorites
                                onClicked: holder.toggleFavorite()
                                FluIcon {
                                    anchors.centerIn: parent
                                    visible: page.item.isFavorite === true
                                    iconSource: FluentIcons.Heart
                                    iconSize: 24
                                    filled: true
                                    iconColor: "#E53935"
                                }
                            }
                            FluIconButton {
                                objectName: "playedButton"
                                visible: !page.item.isChannel
                                anchors.verticalCenter: parent.verticalCenter
                                iconSource: 0xF0BE
                                iconSize: 24
                                text: page.item.played ? S.markUnplayed : S.markPlayed
                                onClicked: holder.togglePlayed()
                                FluIcon {
                                    anchors.centerIn: parent
                                    visible: page.item.played === true
                                    iconSource: 0xF0BE
                                    iconSize: 24
                                    filled: true
                                    iconColor: FluTheme.primaryColor
                                }
                            }
                        }
                        FluText {
                            objectName: "itemTitle"
                            width: parent.width
                            text: page.item.title || ""
                            textFormat: Text.PlainText
                            font: FluTextStyle.Title
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                            maximumLineCount: 2
                        }
                        FluText {
                            objectName: "episodeLine"
                            width: parent.width
                            visible: text !== ""
                            text: page.item.episodeLine || ""
                            textFormat: Text.PlainText
                            font: FluTextStyle.BodyStrong
                            elide: Text.ElideRight
                        }
                        // Facts: rating, premiere date, running time of the chosen version.
                        Flow {
                            objectName: "facts"
                            width: parent.width
                            spacing: 8
                            Row {
                                visible: (page.item.rating || "") !== ""
                                spacing: 2
                                FluIcon { iconSource: 0xE838; iconSize: 16; filled: true; iconColor: "#E53935"; anchors.verticalCenter: parent.verticalCenter }
                                FluText { text: page.item.rating || ""; anchors.verticalCenter: parent.verticalCenter }
                            }
                            FluText { visible: text !== ""; text: page.item.premiereDate || "" }
                            FluText { objectName: "duration"; visible: text !== ""; text: holder.duration }
                            ItemGenres {
                                visible: pairs.length > 0
                                item: holder.itemValue
                                serverId: page.serverId
                            }
                            ItemOfficialRating {
                                item: holder.itemValue
                            }
                        }
                        ItemOverview {
                            width: parent.width
                            item: holder.itemValue
                            serverId: page.serverId
                            maxLines: 2
                        }
                    }

                    MediaSourcesSelector {
                        id: selectors
                        objectName: "mediaSourcesSelector"
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        width: Math.min((header.width - 48) / 2, 472)
                        selector: holder.selector
                        enableSecondarySubtitle: holder.enableSecondarySubtitle
                    }
                }
            }
            Item { width: 1; height: 16 }

            // The page's sections.
            Column {
                id: sectionColumn
                width: parent.width
            }

            // The item's tags, studios and links, each with its heading; a section without entries
            // takes no room.
            Column {
                objectName: "linkSections"
                width: parent.width

                PlaybackInfoSection {
                    objectName: "tagsSection"
                    title: S.tags
                    shown: tags.pairs.length > 0
                    ItemTags {
                        id: tags
                        x: 16
                        width: parent.width - 32
                        item: holder.itemValue
                        serverId: page.serverId
                    }
                }
                PlaybackInfoSection {
                    objectName: "studiosSection"
                    title: S.studios
                    shown: studios.pairs.length > 0
                    ItemStudios {
                        id: studios
                        x: 16
                        width: parent.width - 32
                        item: holder.itemValue
                        serverId: page.serverId
                    }
                }
                PlaybackInfoSection {
                    objectName: "externalUrlsSection"
                    title: S.externalUrls
                    shown: links.links.length > 0
                    ItemExternalUrls {
                        id: links
                        width: parent.width
                        height: implicitHeight
                        item: holder.itemValue
                    }
                }
            }
        }
    }

    OtherSourceDialog {
        id: otherSources
        holder: holder
    }

    // While the user's mpv is being started: a loading dialog that cannot be dismissed.
    FluPopup {
        objectName: "externalLoadingDialog"
        visible: holder.externalLoading
        closePolicy: T.Popup.NoAutoClose
        width: 96
        height: 96
        contentItem: Item {
            FluProgressRing { anchors.centerIn: parent }
        }
    }
}
