import QtQuick
import ZelvoApp

// A misspelt member of a tile's record: the poster's values have `rating`.
Text {
    text: CoverTiles.posterValues(null, false, false).ratin
}
