// Compiled into every target that links zelvo_pages: importing the static plugin keeps the screens'
// QML types and files in the program or library, so `import ZelvoApp` works without further set-up.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZelvoAppPlugin)
