import QtQuick

// A loader that shows whichever component it is given, and nothing for none.
Loader {
}
