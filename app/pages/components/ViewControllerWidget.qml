pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// The bar above a library list: the sort menu, a flexible gap, the cover type toggle, the filter
// button (opening FilterBottomSheet), the shuffle button and the item count. Each element shows only
// when the page gives what it needs (its action; the filter values for the filter button). The bar
// decides nothing about loading: it reports choices through the actions, and keeps its own sort and
// filter, taken from the inputs when first shown and then changed only by its menu and sheet.
Item {
    id: bar

    // function(sortBy, sortOrder); function(filter) (a libraryFilter);
    // function(); function(). Null: the element is not shown.
    property var sortAction: null
    property var filterAction: null
    property var shuffleAction: null
    property var coverTypeAction: null
    property int total: 0
    // Sort keys by value name ("sortName", ...) and orders "ascending" / "descending".
    property var sortMenu: []
    property string sortBy: ""
    property string sortOrder: "ascending"
    property string newKeyOrder: "ascending"
    property string playState: "all"
    property bool isFavorite: false
    property var genres: []
    property var tags: []
    property var years: []
    property var studios: []
    property var officialRatings: []
    property bool showFavorites: true
    property bool showGenres: true
    property bool showTags: true
    property bool showStudios: true
    // {genres, tags, years, studios, officialRatings} (ViewControllerFilterState); null: no filter
    // button.
    property var filterValues: null

    // The bar's own sort and filter.
    property string _sortBy: ""
    property string _sortOrder: "ascending"
    property libraryFilter _filter: ViewControllerRules.clearedFilter()
    readonly property bool filterActive: ViewControllerRules.isFilterActive(_filter)
    readonly property var sheet: _sheet
    property var _sheet: null

    implicitHeight: 48

    Component.onCompleted: {
        _sortBy = sortBy
        _sortOrder = sortOrder
        _filter = ViewControllerRules.filter(playState, isFavorite, genres ? genres : [], tags ? tags : [],
                                             years ? years : [], studios ? studios : [],
                                             officialRatings ? officialRatings : [])
    }
    Component.onDestruction: if (_sheet) _sheet.close()

    function pickSort(key) {
        const next = ViewControllerRules.pickSort(_sortBy, _sortOrder, key, newKeyOrder)
        _sortBy = next.sortBy
        _sortOrder = next.sortOrder
        if (sortAction)
            sortAction(_sortBy, _sortOrder) // qmllint disable type
    }
    function openFilterSheet() {
        if (_sheet || !filterValues)
            return
        _sheet = sheetComponent.createObject(T.Overlay.overlay, {
            filterValues: Qt.binding(() => bar.filterValues),
            playState: _filter.playState, isFavorite: _filter.favoritesOnly,
            genres: _filter.genres, tags: _filter.tags, years: _filter.years,
            studios: _filter.studios, officialRatings: _filter.officialRatings,
            showFavorites: showFavorites, showGenres: showGenres, showTags: showTags, showStudios: showStudios
        })
        _sheet.open()
    }

    Component {
        id: sheetComponent
        FilterBottomSheet {
            onFilterPicked: filter => {
                bar._filter = filter
                if (bar.filterAction)
                    bar.filterAction(filter)
            }
            onClosed: {
                bar._sheet = null
                destroy()
            }
        }
    }

    T.AbstractButton {
        id: sortButton
        objectName: "sortButton"
        visible: bar.sortAction !== null
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        height: 32
        width: sortRow.implicitWidth + 20
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        text: ViewControllerRules.sortLabel(bar._sortBy)
        Accessible.role: Accessible.ButtonMenu
        Accessible.name: text
        onClicked: sortMenuPopup.popup(0, height)

        background: Rectangle {
            radius: 4
            color: sortButton.pressed ? FluTheme.itemPressColor : sortButton.hovered ? FluTheme.itemHoverColor : "transparent"
            FluFocusRectangle { visible: sortButton.visualFocus; radius: 4 }
        }
        contentItem: Item {
            Row {
                id: sortRow
                x: 10
                spacing: 6
                anchors.verticalCenter: parent.verticalCenter
                FluIcon { iconSource: 0xE164; iconSize: 18; iconColor: FluTheme.fontPrimaryColor; anchors.verticalCenter: parent.verticalCenter }
                FluText {
                    objectName: "sortLabel"
                    text: sortButton.text
                    anchors.verticalCenter: parent.verticalCenter
                }
                FluIcon {
                    objectName: "sortArrow"
                    property bool descending: bar._sortOrder === "descending"
                    iconSource: descending ? 0xE5DB : 0xE5D8
                    iconSize: 16
                    iconColor: FluTheme.fontPrimaryColor
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }

        FluMenu {
            id: sortMenuPopup
            objectName: "sortMenu"
            title: sortButton.text
            Instantiator {
                model: bar.sortMenu
                delegate: FluMenuItem {
                    id: entry
                    required property string modelData
                    required property int index
                    readonly property bool current: modelData === bar._sortBy
                    objectName: "sortEntry_" + modelData
                    text: ViewControllerRules.sortLabel(modelData)
                    textColor: current ? FluTheme.primaryColor : FluTheme.fontPrimaryColor
                    contentItem: Item {
                        implicitWidth: entryRow.implicitWidth
                        implicitHeight: entryRow.implicitHeight
                        Row {
                            id: entryRow
                            spacing: 6
                            anchors.verticalCenter: parent.verticalCenter
                            FluText {
                                text: entry.text
                                color: entry.textColor
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            FluIcon {
                                visible: entry.current
                                iconSource: bar._sortOrder === "descending" ? 0xE5DB : 0xE5D8
                                iconSize: 14
                                iconColor: entry.textColor
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                    onTriggered: bar.pickSort(modelData)
                }
                onObjectAdded: (index, object) => sortMenuPopup.insertItem(index, object)
                onObjectRemoved: (index, object) => sortMenuPopup.removeItem(object)
            }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        FluIconButton {
            objectName: "coverTypeButton"
            visible: bar.coverTypeAction !== null
            anchors.verticalCenter: parent.verticalCenter
            iconSource: 0xE9B0
            iconSize: 18
            // No message key names these two buttons; their tool tips stay in English.
            text: qsTr("Cover type")
            onClicked: if (bar.coverTypeAction) bar.coverTypeAction() // qmllint disable type
        }
        FluIconButton {
            objectName: "filterButton"
            visible: bar.filterValues !== null && bar.filterValues !== undefined
            anchors.verticalCenter: parent.verticalCenter
            iconSource: 0xEF4F
            iconSize: 18
            iconColor: bar.filterActive ? FluTheme.primaryColor : FluTheme.fontPrimaryColor
            text: S.filters
            onClicked: bar.openFilterSheet()
        }
        FluIconButton {
            objectName: "shuffleButton"
            visible: bar.shuffleAction !== null
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            iconSource: 0xE043
            iconSize: 24
            text: qsTr("Shuffle")
            onClicked: if (bar.shuffleAction) bar.shuffleAction() // qmllint disable type
        }
        FluText {
            objectName: "totalText"
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 4
            text: bar.total + " " + S.items
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
