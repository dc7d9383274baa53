#include "pages/player/player_timer.h"

#include <chrono>

namespace {

TimerSource *&timerSource()
{
    static TimerSource *source = nullptr;
    return source;
}

}   // namespace

void PlayerTimer::setTimerSource(TimerSource *source)
{
    timerSource() = source;
}

PlayerTimer::PlayerTimer(QObject *parent)
    : QObject(parent)
{
    TimerSource &source = timerSource() ? *timerSource() : TimerSource::system();
    // One timer of each kind: whether it repeats is read at each start. A single shot is no
    // longer running while its handlers run (they may start it again).
    _single = source.createTimer(true, [this] {
        emit runningChanged();
        emit triggered();
    });
    _repeating = source.createTimer(false, [this] { emit triggered(); });
}

PlayerTimer::~PlayerTimer() = default;

void PlayerTimer::setInterval(int interval)
{
    if (_interval == interval)
        return;
    _interval = interval;
    emit intervalChanged();
}

void PlayerTimer::setRepeat(bool repeat)
{
    if (_repeat == repeat)
        return;
    _repeat = repeat;
    emit repeatChanged();
}

bool PlayerTimer::running() const
{
    return _current && _current->isActive();
}

void PlayerTimer::start()
{
    const bool was = running();
    if (_current)
        _current->stop();
    _current = _repeat ? _repeating.get() : _single.get();
    _current->start(std::chrono::milliseconds(_interval));
    if (!was)
        emit runningChanged();
}

void PlayerTimer::stop()
{
    const bool was = running();
    if (_current)
        _current->stop();
    if (was)
        emit runningChanged();
}
