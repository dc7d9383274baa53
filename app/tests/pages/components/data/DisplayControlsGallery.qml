import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The basic display controls side by side, for their page test and its screenshots.
Item {
    id: gallery
    property string pictureSource
    property string brokenSource

    Component {
        id: box
        Rectangle { color: FluTheme.itemCheckColor }
    }
    Component {
        id: brokenBox
        Rectangle {
            color: FluTheme.itemCheckColor
            FluIcon {
                anchors.centerIn: parent
                iconSource: 0xE404
                iconSize: 32
                iconColor: FluTheme.fontSecondaryColor
            }
        }
    }

    Row {
        id: images
        x: 16
        y: 16
        spacing: 16
        ZelvoImage {
            objectName: "pictureImage"
            width: 96
            height: 144
            source: gallery.pictureSource
            placeholder: box
            errorView: brokenBox
        }
        ZelvoImage {
            objectName: "brokenImage"
            width: 96
            height: 144
            source: gallery.brokenSource
            placeholder: box
            errorView: brokenBox
        }
        ZelvoImage {
            objectName: "noAddressImage"
            width: 96
            height: 144
            errorView: brokenBox
        }
        ZelvoImage {
            objectName: "bareImage"
            width: 96
            height: 144
        }
        ZelvoImage {
            objectName: "sizelessImage"
        }
        ScaleHoverRegion {
            objectName: "hoverRegion"
            width: 96
            height: 144
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: FluTheme.primaryColor
            }
        }
        Column {
            spacing: 8
            ZelvoHoverButton {
                objectName: "hoverButton"
                text: "Sort"
                width: 80
                height: 32
                FluText {
                    width: 80
                    height: 32
                    text: "Sort"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            PasswordTextFormBox {
                objectName: "passwordBox"
                width: 240
                placeholderText: S.password
            }
            PasswordTextFormBox {
                objectName: "secondBox"
                width: 240
                placeholderText: S.newPassword
            }
        }
    }

    Row {
        x: 16
        y: images.y + images.height + 16
        width: gallery.width - 32
        height: gallery.height - y - 16
        spacing: 16
        ZelvoEmpty {
            objectName: "emptyView"
            width: (parent.width - 48) / 4
            height: parent.height
        }
        ZelvoEmpty {
            objectName: "emptyWithText"
            width: (parent.width - 48) / 4
            height: parent.height
            text: "Nothing in this library yet"
        }
        ZelvoError {
            objectName: "errorView"
            width: (parent.width - 48) / 4
            height: parent.height
        }
        ZelvoLoading {
            objectName: "loadingView"
            width: (parent.width - 48) / 4
            height: parent.height
            withBackground: true
        }
    }
}
