import QtQuick
import Zelvo.Fluent

FluWindow {
    width: 300
    height: 200
    launchMode: FluWindowType.Standard
}
