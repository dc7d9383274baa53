#pragma once
// TimerSource: where code that waits for a delay gets its timers. The system source gives Qt's
// precise timers; ManualTimerSource gives timers on a clock that a test moves by hand, so rules
// about delays (a debounce of 300 ms, a long press after 300 ms) are checked exactly and at once,
// whatever the load of the machine.

#include <chrono>
#include <functional>
#include <memory>

class TimerSource
{
public:
    class Timer
    {
    public:
        virtual ~Timer() = default;
        // (Re)starts the timer: it fires `interval` from now, a repeating one then every `interval`.
        virtual void start(std::chrono::milliseconds interval) = 0;
        virtual void stop() = 0;
        virtual bool isActive() const = 0;
    };

    virtual ~TimerSource() = default;

    // A stopped timer that calls `onTimeout` each time it fires (on the thread that created it);
    // a single-shot timer is no longer active when its call runs. Destroying the timer stops it.
    virtual std::unique_ptr<Timer> createTimer(bool singleShot, std::function<void()> onTimeout) = 0;

    // Qt's precise timers (a coarse timer may fire up to 5 % off). Lives as long as the process.
    static TimerSource &system();
};

// Timers on a clock that starts at 0 and moves only through advance(). Nothing fires on its own.
class ManualTimerSource : public TimerSource
{
public:
    ManualTimerSource();
    ~ManualTimerSource() override;
    ManualTimerSource(const ManualTimerSource &) = delete;
    ManualTimerSource &operator=(const ManualTimerSource &) = delete;

    std::unique_ptr<Timer> createTimer(bool singleShot, std::function<void()> onTimeout) override;

    std::chrono::milliseconds now() const;
    // Moves the clock forward by `step` and fires every timer that falls due on the way, in the
    // order of their due times (each call sees now() at its own due time; equal times fire in the
    // order the timers were started). Timers that a call starts fire too when they fall due
    // within the step. A repeating timer of interval 0 fires every millisecond.
    void advance(std::chrono::milliseconds step);
    // Timers now running.
    int activeCount() const;

    struct State;   // the clock and its timers, shared with the timers it made

private:
    std::shared_ptr<State> _state;
};
