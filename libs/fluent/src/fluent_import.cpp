// Compiled into every target that links zelvo_fluent: importing the static plugin keeps its QML
// types and resources in the program or library, so `import Zelvo.Fluent` works without further set-up.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZelvoFluentPlugin)
