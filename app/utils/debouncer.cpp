#include "utils/debouncer.h"

Debouncer::Debouncer(std::chrono::milliseconds delay, QObject *parent)
    : QObject(parent), _delay(delay)
{
    _timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early or late; the delay is what users feel.
    _timer.setTimerType(Qt::PreciseTimer);
    connect(&_timer, &QTimer::timeout, this, [this] {
        // Take the action out first: it may call run() again.
        auto action = std::exchange(_action, nullptr);
        if (action)
            action();
    });
}

void Debouncer::run(std::function<void()> action)
{
    _action = std::move(action);
    _timer.start(_delay);
}

void Debouncer::cancel()
{
    _timer.stop();
    _action = nullptr;
}
