import QtQuick

// Root of a program's interface: holds its windows as children and is where the program sets the theme
// and the route table when it is complete.
Item {
    id: launcher
}
