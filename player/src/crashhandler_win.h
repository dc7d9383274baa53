#pragma once
// Windows side of the player's start-up: the unhandled-exception filter that writes a mini dump,
// and the process's application user model id. Qt-free.

#ifdef _WIN32

#include <windows.h>

// The unhandled-exception filter: writes "crash_<yyyyMMdd_HHmmss>.dmp" into the folder "dmp" beside
// the program file and ends the process without the system's error dialog.
LONG WINAPI crashHandler(EXCEPTION_POINTERS *exceptionPointers);

// Installs crashHandler. `dumpDir` (UTF-8) replaces the folder beside the program file when given.
void installCrashHandlerWin(const char *dumpDir);

// Sets the application user model id of the process (taskbar grouping).
void setAppUserModelIdWin(const wchar_t *id);

#endif
