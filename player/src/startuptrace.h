#pragma once
// Marks on the player's way from launch to its first picture, for profiling the start-up.
//
// Each mark is one debug line in the logging category "zelvo.player.startup" (off by default;
// QT_LOGGING_RULES="zelvo.player.startup.debug=true" turns it on):
//   startup: <what> at <ms> ms
// where <ms> is the monotonic clock of a started QElapsedTimer's msecsSinceReference(), the same clock every
// process on the machine reads, so a launcher (bench/player) can subtract its own launch time.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlayerStartup)

namespace startup_trace {

// Writes the mark `what` with the current time, when the category is on.
void mark(const char *what);
// The category is on: marks that need watching code of their own are worth setting up.
bool enabled();
// When the category is on: for `forMs` from now, a 5 ms timer on the calling thread notes every
// gap of more than 50 ms between its turns (the thread was busy), one line each:
//   startup: GUI thread stalled <n> ms until <ms> ms
// on the same clock as the marks, then one line with the longest. Nothing when it is off.
void watchStalls(int forMs);

}   // namespace startup_trace
