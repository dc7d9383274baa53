// Compiled into every target that links zelvo_fluent: importing the static plugin keeps its QML
// types and resources in the program or library, so `import Zelvo.Fluent` works without further set-up.
// It also gives every program with the module the accessible state of its Qt Quick items
// (accessiblestate.h), installed as the application object is made (or as the library loads, when
// it is loaded later).
#include "accessiblestate.h"

#include <QCoreApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZelvoFluentPlugin)

Q_COREAPP_STARTUP_FUNCTION(installAccessibleItemState)
