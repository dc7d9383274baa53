#pragma once
// The user's preferred user-interface languages on Windows ("zh-CN", "zh-Hant-TW", "en-US"),
// most preferred first, as the system names them.
#ifdef _WIN32

#include <string>
#include <vector>

std::vector<std::wstring> preferredUiLanguagesWin();

#endif
