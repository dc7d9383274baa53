/*
 * Reads registry strings and the computer name through wide-character Win32 calls, turning a
 * failed call into an empty string.
 */
#ifdef _WIN32

#include "device_info_win.h"

#include <windows.h>

namespace zelvo_win {
namespace {

std::wstring readLocalMachineString(const wchar_t *key, const wchar_t *value)
{
    // Asks for the size first, in bytes and with the terminating null: "PC" reports 6, giving 3
    // characters below. If the value grows before the second read, that read fails and the result
    // is empty.
    DWORD size = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS
        || size < sizeof(wchar_t))
        return std::wstring();
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_SZ, nullptr, text.data(), &size) != ERROR_SUCCESS)
        return std::wstring();
    text.resize(size / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

}   // namespace

std::wstring readMachineId()
{
    return readLocalMachineString(L"SOFTWARE\\Microsoft\\SQMClient", L"MachineId");
}

std::wstring readBuildLab()
{
    return readLocalMachineString(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"BuildLab");
}

std::wstring computerName()
{
    wchar_t buffer[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(buffer, &size))
        return std::wstring();
    // On success `size` has changed from the buffer's capacity to the name's length without its
    // null.
    return std::wstring(buffer, size);
}

}   // namespace zelvo_win

#endif   // _WIN32
