/*
 * Turns a bool into execution-state flags; ES_CONTINUOUS makes them last until the next such call,
 * so alone it clears the request.
 */
#ifdef _WIN32
#include "windowssleepblocker_win.h"

#include <windows.h>

namespace windowssleepblocker_win {

bool setExecutionState(bool active)
{
    const EXECUTION_STATE flags = active ? (ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED) : ES_CONTINUOUS;
    return SetThreadExecutionState(flags) != 0;
}

}   // namespace windowssleepblocker_win
#endif
