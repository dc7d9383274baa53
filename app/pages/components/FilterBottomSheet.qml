import QtQuick
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// The filter sheet of a library list, as a dialog over the screen (a click outside closes it): play
// state, favourites only, genres, tags, years, studios and official ratings. It starts from the
// values it is given and keeps its own copy; every single change updates the sheet and reports all
// seven values at once through `filterPicked` (a libraryFilter), so the list
// reloads while the sheet stays open. Sections with switches show only when switched on; list
// sections only when the filter values hold an entry. Filter values that change while it is open
// are taken over after the current frame. A list the server has more values of than could be
// loaded says so under its section.
FluPopup {
    id: sheet
    objectName: "filterSheet"

    // The offered values (ViewControllerFilterState): genres, tags, years, studios, officialRatings.
    property var filterValues: null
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

    signal filterPicked(libraryFilter filter)

    // The sheet's own values.
    property string _playState: "all"
    property bool _isFavorite: false
    property var _genres: []
    property var _tags: []
    property var _years: []
    property var _studios: []
    property var _officialRatings: []
    property var _values: null
    readonly property libraryFilter current: ViewControllerRules.filter(_playState, _isFavorite, _genres, _tags,
                                                                         _years, _studios, _officialRatings)
    readonly property bool active: ViewControllerRules.isFilterActive(current)

    function _list(name) {
        const source = _values ? _values[name] : null
        return source ? source : []
    }
    // What a list leaves out, for the line under its section ("" when nothing).
    function _note(name) {
        const shown = _list(name).length
        const total = _values ? _values[name + "Total"] : 0
        return total > shown ? S.filterValuesCut(shown, total) : ""
    }
    function _report() {
        filterPicked(current)
    }

    width: Math.min(368, parent ? parent.width - 32 : 368)
    height: Math.min(756, parent ? parent.height - 32 : 756, column.implicitHeight + 24 + footer.height + header.height)
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    focus: true

    Component.onCompleted: {
        _playState = playState !== "" ? playState : "all"
        _isFavorite = isFavorite
        _genres = genres ? genres : []
        _tags = tags ? tags : []
        _years = years ? years : []
        _studios = studios ? studios : []
        _officialRatings = officialRatings ? officialRatings : []
        _values = filterValues
    }
    onFilterValuesChanged: Qt.callLater(() => { sheet._values = sheet.filterValues }) // qmllint disable type

    contentItem: Item {
        Accessible.role: Accessible.Dialog
        Accessible.name: S.filters

        Item {
            id: header
            width: parent.width
            height: 52
            FluText {
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                text: S.filters
                font: FluTextStyle.Subtitle
            }
        }

        Flickable {
            id: flick
            objectName: "filterSheetContent"
            anchors.top: header.bottom
            anchors.bottom: footer.top
            width: parent.width
            clip: true
            contentHeight: column.implicitHeight + 24
            boundsBehavior: Flickable.StopAtBounds
            T.ScrollBar.vertical: FluScrollBar {}

            Column {
                id: column
                x: 20
                y: 4
                width: flick.width - 40
                spacing: 16

                Column {
                    width: parent.width
                    spacing: 6
                    FluText {
                        text: S.playState
                        font: FluTextStyle.BodyStrong
                    }
                    FluComboBox {
                        id: playStateBox
                        objectName: "playStateField"
                        width: parent.width
                        label: S.playState
                        model: ViewControllerRules.playStates().map(state => ViewControllerRules.playStateLabel(state)) // qmllint disable type
                        currentIndex: Math.max(0, ViewControllerRules.playStates().indexOf(sheet._playState)) // qmllint disable type
                        onActivated: index => {
                            const picked = ViewControllerRules.playStates()[index]
                            if (picked !== sheet._playState) {
                                sheet._playState = picked
                                sheet._report()
                            }
                        }
                    }
                }

                FluCheckBox {
                    objectName: "favoritesBox"
                    visible: sheet.showFavorites
                    text: S.favorites
                    checked: sheet._isFavorite
                    onClicked: {
                        sheet._isFavorite = !sheet._isFavorite
                        sheet._report()
                    }
                }

                MultipleSelectorMenu {
                    objectName: "genresSelector"
                    visible: sheet.showGenres && values.length > 0
                    width: parent.width
                    title: S.genres
                    values: sheet._list("genres")
                    note: sheet._note("genres")
                    selection: sheet._genres
                    onPicked: picked => { sheet._genres = picked; sheet._report() }
                }
                MultipleSelectorMenu {
                    objectName: "tagsSelector"
                    visible: sheet.showTags && values.length > 0
                    width: parent.width
                    title: S.tags
                    values: sheet._list("tags")
                    note: sheet._note("tags")
                    selection: sheet._tags
                    onPicked: picked => { sheet._tags = picked; sheet._report() }
                }
                MultipleSelectorMenu {
                    objectName: "yearsSelector"
                    visible: values.length > 0
                    width: parent.width
                    title: S.years
                    values: sheet._list("years")
                    note: sheet._note("years")
                    selection: sheet._years
                    onPicked: picked => { sheet._years = picked; sheet._report() }
                }
                MultipleSelectorMenu {
                    objectName: "studiosSelector"
                    visible: sheet.showStudios && values.length > 0
                    width: parent.width
                    title: S.studios
                    values: sheet._list("studios")
                    note: sheet._note("studios")
                    selection: sheet._studios
                    onPicked: picked => { sheet._studios = picked; sheet._report() }
                }
                MultipleSelectorMenu {
                    objectName: "officialRatingsSelector"
                    visible: values.length > 0
                    width: parent.width
                    title: S.officialRating
                    values: sheet._list("officialRatings")
                    note: sheet._note("officialRatings")
                    selection: sheet._officialRatings
                    onPicked: picked => { sheet._officialRatings = picked; sheet._report() }
                }
            }
        }

        Item {
            id: footer
            anchors.bottom: parent.bottom
            width: parent.width
            height: clearButton.visible ? 64 : 16
            FluButton {
                id: clearButton
                objectName: "clearFiltersButton"
                visible: sheet.active
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                text: S.clearFilters
                onClicked: {
                    sheet._playState = "all"
                    sheet._isFavorite = false
                    sheet._genres = []
                    sheet._tags = []
                    sheet._years = []
                    sheet._studios = []
                    sheet._officialRatings = []
                    sheet._report()
                }
            }
        }
    }
}
