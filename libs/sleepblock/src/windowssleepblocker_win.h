#pragma once
// Windows: the execution-state request behind WindowsSleepBlocker (no Qt here).
#ifdef _WIN32

namespace windowssleepblocker_win {

// Asks Windows to keep the system and the display on for the calling thread (active) or lets them
// sleep again; false when the call failed.
bool setExecutionState(bool active);

}   // namespace windowssleepblocker_win

#endif
