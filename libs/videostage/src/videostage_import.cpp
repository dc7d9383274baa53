// Compiled into every target that links zelvo_videostage: importing the static plugin keeps its QML
// types in the program or library, so `import Zelvo.VideoStage` works without further set-up.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZelvoVideoStagePlugin)
