#include "utils/debouncer.h"

Debouncer::Debouncer(std::chrono::milliseconds delay, QObject *parent)
    : Debouncer(delay, TimerSource::system(), parent)
{
}

Debouncer::Debouncer(std::chrono::milliseconds delay, TimerSource &timers, QObject *parent)
    : QObject(parent), _delay(delay)
{
    // The system's timers are precise: a coarse timer may fire up to 5 % early or late, and the
    // delay is what users feel.
    _timer = timers.createTimer(true, [this] {
        // Take the action out first: it may call run() again.
        auto action = std::exchange(_action, nullptr);
        if (action)
            action();
    });
}

void Debouncer::run(std::function<void()> action)
{
    _action = std::move(action);
    _timer->start(_delay);
}

void Debouncer::cancel()
{
    _timer->stop();
    _action = nullptr;
}
