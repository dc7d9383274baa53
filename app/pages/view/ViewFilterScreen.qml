import QtQuick
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The filtered list screen: the items of one tag, genre, folder or studio, the user's favourites
// of one kind or the works of one person, under the filter's name.
Item {
    id: root

    property var routePage: null

    ViewFilterScreenHolder {
        id: screen
        routePage: root.routePage
    }

    FluText {
        id: header
        objectName: "viewTitle"
        x: 16
        y: 12
        width: parent.width - 32
        elide: Text.ElideRight
        textFormat: Text.PlainText
        font.pixelSize: 24
        font.bold: true
        text: screen.title
    }

    // The list's page is made once the list exists, so its bar starts from the saved choices.
    Loader {
        objectName: "filterList"
        anchors.top: header.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        width: parent.width
        active: screen.list !== null
        sourceComponent: ViewListPage {
            holder: screen.list
        }
    }
}
