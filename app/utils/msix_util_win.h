#pragma once
// Package identity of the running process on Windows (no Qt here).
#ifdef _WIN32

#include <optional>
#include <string>

namespace msix_win {

// The package family name through kernel32's GetCurrentPackageFamilyName, looked up at run time
// so that the program still starts on systems without it. None when the process has no package
// identity or the call fails; `error` (when given) receives a description of a failure that is
// not simply "not packaged".
std::optional<std::wstring> currentPackageFamilyName(std::wstring *error = nullptr);

}   // namespace msix_win

#endif   // _WIN32
