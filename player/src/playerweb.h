#pragma once
// Opening ZelvoPlayerWeb, the library with the player's Qt WebEngine code (the "local" scheme of
// the danmaku page), which the program does not link: Qt WebEngine's libraries would be loaded,
// relocated and initialised before main() otherwise, on the way to the first picture.

#include <QObject>
#include <QString>

namespace player_web {

// The library's name as QLibrary takes it (prefix and suffix of the system added).
inline constexpr char kLibraryName[] = "ZelvoPlayerWeb";

// Opens the library in `directory` and installs the "local" scheme handler, a child of `parent`,
// on the default web profile; the handler's messages for the information bar come through its
// signal showErrorMessage(QString,int). Null, with a warning, when the library cannot be opened.
// Must run before the first web page or profile is made (the scheme is registered here).
QObject *installLocalScheme(QObject *parent, const QString &directory);

}   // namespace player_web
