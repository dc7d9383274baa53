#pragma once
// The in-app player's record of the last playback report it sent for the current item.

enum class PlayStatus {
    none,      // nothing reported yet
    playing,   // the start was reported
    paused,    // a pause change was reported
    unpaused,
    timeUpdate,   // a progress report was sent
    stop,         // the stop was reported
};
