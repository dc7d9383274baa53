#pragma once

// Device data of a Windows machine read with plain Win32 calls: the computer name and the
// registry values behind the device id and the user agent.

#ifdef _WIN32

#include <string>

namespace zelvo_win {

// HKLM\SOFTWARE\Microsoft\SQMClient, value "MachineId"; empty when absent.
std::wstring readMachineId();
// HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion, value "BuildLab"; empty when absent.
std::wstring readBuildLab();
// The NetBIOS name of the computer; empty when it cannot be read.
std::wstring computerName();

}   // namespace zelvo_win

#endif   // _WIN32
