#pragma once
// Crash reports of the player program.
//
// On Windows an unhandled exception writes a mini dump "crash_<yyyyMMdd_HHmmss>.dmp" into the folder
// "dmp" beside the program file (crashhandler_win.cpp). Elsewhere a fatal signal writes
// "crash_<yyyyMMdd_HHmmss>.txt" with the signal and a backtrace into the same folder, then the
// signal is raised again so that the process still dies of it (exit status, core dump).
// Two crashes within the same second write the same file.

namespace crashreport {

// Installs the handler with reports beside the program file. Call first thing in main.
void install();

// Installs the handler with reports in `dumpDir` (created when needed).
void install(const char *dumpDir);

}   // namespace crashreport
