import QtQuick
import ZelvoApp

// A misspelt member of a value a screen's C++ hands out: the row of tiles has `width`.
Item {
    width: CoverTiles.rowTiles(500, 144, 16).widht
}
