import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zelvo.Fluent
import ZelvoApp

// The frame of every settings row: a card with 4-unit corners, a hairline border and the card
// background, at least `minimumHeight` high; the leading icon (or picture) and a gap of 12, the title
// and its description, then the row's control (the children). With `clickable` the whole card tints
// on hover and press and a click emits `clicked`.
T.AbstractButton {
    id: row

    property int iconSource: 0
    property string iconFamily: ""
    property url picture: ""
    property color pictureColor: FluTheme.fontPrimaryColor
    property string title: ""
    property string description: ""
    // The inner margin: rows of a section are indented by their left inset.
    property real insetLeft: 16
    property real insetTop: 16
    property real insetRight: 16
    property real insetBottom: 16
    property real minimumHeight: 56
    property bool clickable: false
    property color descriptionColor: FluTheme.fontSecondaryColor
    property color titleColor: FluTheme.fontPrimaryColor
    default property alias control: trailing.data

    implicitHeight: Math.max(minimumHeight, content.implicitHeight + insetTop + insetBottom)
    implicitWidth: 400
    hoverEnabled: clickable
    focusPolicy: clickable ? Qt.TabFocus : Qt.NoFocus
    Accessible.role: clickable ? Accessible.Button : Accessible.Grouping
    Accessible.name: title
    Accessible.description: description
    Keys.onReturnPressed: if (clickable) row.clicked()
    Keys.onEnterPressed: if (clickable) row.clicked()
    Keys.onSpacePressed: if (clickable) row.clicked()

    background: Rectangle {
        radius: 4
        color: !row.clickable ? FluTheme.frameColor
             : row.pressed ? Qt.tint(FluTheme.frameColor, FluTheme.itemPressColor)
             : row.hovered ? Qt.tint(FluTheme.frameColor, FluTheme.itemHoverColor)
             : FluTheme.frameColor
        border.width: 1
        border.color: FluTheme.dark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(0, 0, 0, 0.06)
        FluFocusRectangle { visible: row.activeFocus && row.clickable; radius: 4 }
    }

    contentItem: Item {}

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: row.insetLeft
        anchors.topMargin: row.insetTop
        anchors.rightMargin: row.insetRight
        anchors.bottomMargin: row.insetBottom
        spacing: 0

        FluIcon {
            visible: row.iconSource > 0
            iconSource: row.iconSource
            iconSize: 20
            iconColor: row.titleColor
            font.family: row.iconFamily !== "" ? row.iconFamily : FluTheme.iconFontFamily
            Layout.preferredWidth: 20
            Layout.rightMargin: 12
        }
        ZelvoTintedPicture {
            id: pictureImage
            objectName: "rowPicture"
            visible: row.iconSource === 0 && row.picture.toString() !== "" // qmllint disable type
            source: row.picture
            color: row.pictureColor
            width: 20
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            Layout.margins: 2
            Layout.rightMargin: 12
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            FluText {
                objectName: "rowTitle"
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                font: FluTextStyle.Body
                color: row.titleColor
                wrapMode: Text.Wrap
            }
            FluText {
                objectName: "rowDescription"
                Layout.fillWidth: true
                visible: row.description !== ""
                text: row.description
                textFormat: Text.PlainText
                font: FluTextStyle.Caption
                color: row.descriptionColor
                wrapMode: Text.Wrap
            }
        }
        RowLayout {
            id: trailing
            Layout.leftMargin: children.length > 0 ? 12 : 0
            spacing: 8
        }
    }
}
