#pragma once
// Runs an action only after calls have stopped for a while.

#include <QObject>

#include "timersource.h"

#include <chrono>
#include <functional>
#include <memory>

class Debouncer : public QObject
{
    Q_OBJECT

public:
    explicit Debouncer(std::chrono::milliseconds delay, QObject *parent = nullptr);
    // Waits on the timers of `timers` (a test's manual clock); the source must outlive the debouncer.
    Debouncer(std::chrono::milliseconds delay, TimerSource &timers, QObject *parent = nullptr);

    // Cancels the pending action, if any, and runs `action` once `delay` has passed without
    // another call. Of a burst of calls closer together than the delay only the last action runs.
    void run(std::function<void()> action);
    // Drops the pending action without running it. Destroying the debouncer does the same.
    void cancel();
    bool isPending() const { return _timer->isActive(); }
    std::chrono::milliseconds delay() const { return _delay; }

private:
    std::chrono::milliseconds _delay;
    std::function<void()> _action;
    std::unique_ptr<TimerSource::Timer> _timer;
};
