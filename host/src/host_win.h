// Process set-up of the host on Windows: console, COM, the command line as UTF-8, the hand-over
// to a running instance's window and the dark title bar. Plain Win32, no Qt.
#pragma once
#ifdef _WIN32

#include <string>
#include <vector>

namespace zelvo_win {

// Attaches to the parent process's console; under a debugger without one, opens a console of its
// own and points the standard streams at it.
void attachConsole();
void createAndAttachConsole();

// CoInitializeEx for a single-threaded apartment (result ignored) and its counterpart.
void initializeCom();
void uninitializeCom();

// UTF-16 to UTF-8; an invalid or empty text gives "".
std::string toUtf8(const wchar_t *text);
// The process's arguments without the program path, each as UTF-8 (an argument that is not valid
// UTF-16 becomes ""); an empty list when the command line cannot be split.
std::vector<std::string> getCommandLineArguments();

// Restores a minimised window, keeps a maximised one maximised, shows it on top and makes it the
// foreground window.
void bringRunningInstanceToFront(void *hwnd);

// Dark title bar when the user's "AppsUseLightTheme" is 0; unchanged when it cannot be read.
void applyDarkTitleBar(void *hwnd);
// The window a message (an MSG) is for when it tells that the system's colours changed, so the
// title bar follows the theme; null for any other message.
void *colorizationChangedWindow(const void *msg);

}   // namespace zelvo_win

#endif   // _WIN32
