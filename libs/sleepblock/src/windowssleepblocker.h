#pragma once
// WindowsSleepBlocker: keeps the system and the display awake while a file plays unpaused. It
// holds whether a request is active; switching to the value it already has does nothing, and its
// destructor releases an active request. A request the system refuses is logged and the old value
// kept, so the next switch tries again.
//
// Windows asks SetThreadExecutionState (windowssleepblocker_win.*). Elsewhere the desktop's
// screen saver is inhibited over the session bus (ScreenSaverInhibitor); the desktop answers
// later, and a refusal then turns the blocker back off.

#include <memory>

class ScreenSaverInhibitor;

class WindowsSleepBlocker
{
public:
    WindowsSleepBlocker();
    ~WindowsSleepBlocker();
    WindowsSleepBlocker(const WindowsSleepBlocker &) = delete;
    WindowsSleepBlocker &operator=(const WindowsSleepBlocker &) = delete;

    void setActive(bool active);
    bool isActive() const { return _active; }

private:
    bool request(bool active);

    bool _active = false;
#ifndef _WIN32
    std::unique_ptr<ScreenSaverInhibitor> inhibitor;
#endif
};
