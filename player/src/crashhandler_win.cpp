/*
 * Writes a mini dump when an exception goes unhandled on Windows, and sets the process's
 * application user model id. installCrashHandlerWin stores the folder override before it registers
 * crashHandler, which reads it at crash time, picks the folder and file name and opens the file.
 * writeMiniDump then looks up the dump function and passes it miniDumpCallback, which trims the
 * module list. setAppUserModelIdWin shares nothing with the crash path.
 */
#include "crashhandler_win.h"

#ifdef _WIN32

#include <dbghelp.h>

#include <cstdio>
#include <cwchar>

namespace {

wchar_t g_dumpDirOverride[MAX_PATH] = L"";

using MiniDumpWriteDumpFn = BOOL(WINAPI *)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                           PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

// Called by MiniDumpWriteDump while it collects data. TRUE keeps the module or thread asked about;
// callback kinds not listed are answered FALSE.
BOOL CALLBACK miniDumpCallback(PVOID, const PMINIDUMP_CALLBACK_INPUT input, PMINIDUMP_CALLBACK_OUTPUT output)
{
    if (!input || !output)
        return FALSE;
    switch (input->CallbackType) {
    case ModuleCallback:
        // Leave out modules that no dumped memory refers to.
        if (!(output->ModuleWriteFlags & ModuleReferencedByMemory))
            output->ModuleWriteFlags &= ~ModuleWriteModule;
        return TRUE;
    case IncludeModuleCallback:
    case IncludeThreadCallback:
    case ThreadCallback:
    case ThreadExCallback:
        return TRUE;
    default:
        return FALSE;
    }
}

void writeMiniDump(HANDLE process, DWORD processId, HANDLE file, MINIDUMP_EXCEPTION_INFORMATION *exceptionInfo,
                   MINIDUMP_CALLBACK_INFORMATION *callbackInfo)
{
    // Tried by name first, then by full path in the system folder. The 16 characters kept free
    // below hold the 12 of the appended name and its terminator.
    HMODULE dbghelp = LoadLibraryW(L"Dbghelp.dll");
    if (!dbghelp) {
        wchar_t system[MAX_PATH];
        const UINT n = GetSystemDirectoryW(system, MAX_PATH);
        if (n > 0 && n < MAX_PATH - 16) {
            wcscat(system, L"\\Dbghelp.dll");
            dbghelp = LoadLibraryW(system);
        }
    }
    if (!dbghelp)
        return;
    auto write = reinterpret_cast<MiniDumpWriteDumpFn>(reinterpret_cast<void *>(GetProcAddress(dbghelp, "MiniDumpWriteDump")));
    if (write) {
        const auto type = static_cast<MINIDUMP_TYPE>(MiniDumpScanMemory | MiniDumpWithIndirectlyReferencedMemory);
        write(process, processId, file, type, exceptionInfo, nullptr, callbackInfo);
    }
}

}   // namespace

LONG WINAPI crashHandler(EXCEPTION_POINTERS *exceptionPointers)
{
    wchar_t dir[MAX_PATH + 8];
    if (g_dumpDirOverride[0]) {
        wcsncpy(dir, g_dumpDirOverride, MAX_PATH);
        dir[MAX_PATH] = L'\0';
    } else {
        wchar_t path[MAX_PATH];
        const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
        path[n < MAX_PATH ? n : MAX_PATH - 1] = L'\0';
        wchar_t *cut = nullptr;
        // Cuts at the last separator of either kind: C:\App\player.exe leaves C:\App, and the
        // folder becomes C:\App\dmp.
        for (wchar_t *p = path; *p; ++p) {
            if (*p == L'\\' || *p == L'/')
                cut = p;
        }
        if (cut)
            *cut = L'\0';
        // _snwprintf leaves out the terminator when the text fills the buffer, so the last element
        // is set by hand here and for the file name.
        _snwprintf(dir, MAX_PATH + 8, L"%ls\\dmp", path);
        dir[MAX_PATH + 7] = L'\0';
    }
    CreateDirectoryW(dir, nullptr);

    SYSTEMTIME t;
    GetLocalTime(&t);
    wchar_t file[MAX_PATH + 64];
    _snwprintf(file, MAX_PATH + 64, L"%ls\\crash_%04d%02d%02d_%02d%02d%02d.dmp", dir, t.wYear, t.wMonth, t.wDay, t.wHour,
               t.wMinute, t.wSecond);
    file[MAX_PATH + 63] = L'\0';

    HANDLE handle = CreateFileW(file, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        MINIDUMP_EXCEPTION_INFORMATION exceptionInfo{};
        // The filter runs on the thread that faulted, so the current thread id is the one the
        // exception belongs to.
        exceptionInfo.ThreadId = GetCurrentThreadId();
        exceptionInfo.ExceptionPointers = exceptionPointers;
        exceptionInfo.ClientPointers = FALSE;
        MINIDUMP_CALLBACK_INFORMATION callbackInfo{};
        callbackInfo.CallbackRoutine = reinterpret_cast<MINIDUMP_CALLBACK_ROUTINE>(&miniDumpCallback);
        callbackInfo.CallbackParam = nullptr;
        writeMiniDump(GetCurrentProcess(), GetCurrentProcessId(), handle, &exceptionInfo, &callbackInfo);
        CloseHandle(handle);
    }
    return EXCEPTION_EXECUTE_HANDLER;
}

void installCrashHandlerWin(const char *dumpDir)
{
    // A null or empty folder leaves the override untouched. The length -1 makes the conversion
    // include the terminator, which crashHandler relies on.
    if (dumpDir && *dumpDir)
        MultiByteToWideChar(CP_UTF8, 0, dumpDir, -1, g_dumpDirOverride, MAX_PATH);
    SetUnhandledExceptionFilter(&crashHandler);
}

// Looks the function up at run time; where shell32 does not export it, the call does nothing.
void setAppUserModelIdWin(const wchar_t *id)
{
    using SetIdFn = HRESULT(WINAPI *)(PCWSTR);
    if (HMODULE shell = LoadLibraryW(L"shell32.dll")) {
        auto set = reinterpret_cast<SetIdFn>(reinterpret_cast<void *>(GetProcAddress(shell, "SetCurrentProcessExplicitAppUserModelID")));
        if (set)
            set(id);
    }
}

#endif
