import QtQuick
import ZelvoApp

// A poster grid of many items given at once.
ItemCoverGrid {
    property var serverId
    objectName: "bigGrid"
}
