#pragma once
// WindowsSleepBlocker: keeps the system and the display awake while a file plays unpaused. It
// holds whether a request is active; switching to the value it already has does nothing, and its
// destructor releases an active request. Where the operating system offers no such request to
// this process, only the state is kept.

class WindowsSleepBlocker {
public:
    WindowsSleepBlocker() = default;
    ~WindowsSleepBlocker();
    WindowsSleepBlocker(const WindowsSleepBlocker &) = delete;
    WindowsSleepBlocker &operator=(const WindowsSleepBlocker &) = delete;

    void setActive(bool active);
    bool isActive() const { return _active; }

private:
    bool _active = false;
};
