#pragma once

// Process-wide shell settings of `app` on Windows, set at start; every failure is ignored.

#ifdef _WIN32

namespace zelvo_win {

// SetCurrentProcessExplicitAppUserModelID from shell32.dll, loaded at run time.
void setAppUserModelId(const wchar_t *id);
// SetErrorMode(0) from kernel32.dll: the system shows its own error dialogs.
void setDefaultErrorMode();

}   // namespace zelvo_win

#endif   // _WIN32
