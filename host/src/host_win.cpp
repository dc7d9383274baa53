/*
 * Win32 helpers for the host, empty on other platforms. At the start of main the console and COM
 * are set up and the command line is read as UTF-16 from the system. A launch that hands over
 * raises the running instance's window by its handle; a launch that stays colours its title bar,
 * and again on each colour-change message its event filter sees. Nothing is kept here between
 * calls, and windows pass as void pointers, so callers need no Windows types.
 */
#ifdef _WIN32
#include "host_win.h"

#include <windows.h>
#include <dwmapi.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <io.h>
#include <iostream>

#ifndef DWMWA_USE_IMMERSIVE_DARK_MODE
#define DWMWA_USE_IMMERSIVE_DARK_MODE 20
#endif

namespace zelvo_win {

void createAndAttachConsole()
{
    if (!AllocConsole())
        return;
    FILE *unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout))
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr))
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

void attachConsole()
{
    // Attaching fails when the parent has no console, as in a start from the desktop; a new one is
    // then opened only under a debugger.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        createAndAttachConsole();
}

void initializeCom()
{
    (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

// Runs on the thread that called initializeCom, after main has destroyed the host, so the host's
// teardown still has COM.
void uninitializeCom()
{
    CoUninitialize();
}

std::string toUtf8(const wchar_t *text)
{
    if (!text)
        return std::string();
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr) - 1;
    // 0 means empty text and -1 a failed measurement, such as an unpaired surrogate, which
    // WC_ERR_INVALID_CHARS rejects.
    if (length <= 0)
        return std::string();
    std::string out(static_cast<size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, out.data(), length, nullptr, nullptr) == 0)
        return std::string();
    return out;
}

std::vector<std::string> getCommandLineArguments()
{
    std::vector<std::string> result;
    int count = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv)
        return result;
    // Index 0 is the program path.
    for (int i = 1; i < count; ++i)
        result.push_back(toUtf8(argv[i]));
    // The array and its strings are one block, so one call frees both.
    LocalFree(argv);
    return result;
}

void bringRunningInstanceToFront(void *handle)
{
    HWND hwnd = static_cast<HWND>(handle);
    // An acknowledgement without a valid number parses to 0 and ends here.
    if (!hwnd)
        return;
    WINDOWPLACEMENT placement;
    placement.length = sizeof(placement);
    if (GetWindowPlacement(hwnd, &placement)) {
        if (placement.showCmd == SW_SHOWMINIMIZED)
            ShowWindow(hwnd, SW_RESTORE);
        else if (placement.showCmd == SW_SHOWMAXIMIZED)
            ShowWindow(hwnd, SW_SHOWMAXIMIZED);
        else
            ShowWindow(hwnd, SW_SHOWNORMAL);
    }
    // The zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the stacking order and
    // visibility change.
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(hwnd);
}

void *colorizationChangedWindow(const void *message)
{
    const MSG *msg = static_cast<const MSG *>(message);
    return msg && msg->message == WM_DWMCOLORIZATIONCOLORCHANGED ? msg->hwnd : nullptr;
}

void applyDarkTitleBar(void *handle)
{
    DWORD light = 1;
    DWORD size = sizeof(light);
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    // Without the setting the title bar keeps its current look.
    if (status != ERROR_SUCCESS)
        return;
    // The setting says whether apps are light, so 0 gives TRUE here and 1 gives FALSE.
    BOOL dark = light == 0 ? TRUE : FALSE;
    // dwmapi is loaded when needed so the program also starts where it is absent.
    HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
    if (!dwm)
        return;
    using SetAttribute = HRESULT(WINAPI *)(HWND, DWORD, LPCVOID, DWORD);
    auto set = reinterpret_cast<SetAttribute>(reinterpret_cast<void *>(GetProcAddress(dwm, "DwmSetWindowAttribute")));
    if (set)
        set(static_cast<HWND>(handle), DWMWA_USE_IMMERSIVE_DARK_MODE, &dark, sizeof(dark));
    FreeLibrary(dwm);
}

}   // namespace zelvo_win

#endif   // _WIN32
