#pragma once

// The translation of the module's own texts (the qsTr texts of qml/: the caption buttons' names,
// the dialogs' buttons, the drag handle's name). A program that shows the module in another
// language than English installs the catalogue of its language; without one they stay English.

#include <QString>

class QQmlEngine;

namespace fluentcatalogue {

// Installs the catalogue of `tag` ("en", "zh_Hans", "zh_Hant") in place of the one installed
// before, and has `engine` (when given) evaluate its translated texts again. False when there is no
// catalogue of that name (the one installed before stays).
bool use(const QString &tag, QQmlEngine *engine = nullptr);

// The tag of the catalogue installed last; empty before the first.
QString current();

}   // namespace fluentcatalogue
