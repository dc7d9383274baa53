/*
 * Two parts work side by side here: the status, which due() reads and record() writes, decides
 * whether a report goes; the timers and the reference position decide when _onDue is called. The
 * timing part does not look at the status, so a callback may come before a start or after a stop,
 * and claim() is what gates it.
 */
#include "reportscheduler.h"

ReportScheduler::ReportScheduler(Cadence cadence, std::function<void(Due)> onDue, TimerSource &timers)
    : _cadence(std::move(cadence)), _onDue(std::move(onDue))
{
    // A timer is created only when its cadence value is set, so a non-null timer also guarantees
    // the optional dereferenced at its start.
    if (_cadence.period)
        _period = timers.createTimer(false, [this] { _onDue(Due::Period); });
    if (_cadence.afterLoading)
        _afterLoading = timers.createTimer(true, [this] { _onDue(Due::AfterLoading); });
}

ReportScheduler::~ReportScheduler() = default;

bool ReportScheduler::due(Report report, Duration duration) const
{
    const bool started = _status != Status::None && _status != Status::Stopped;
    const bool known = duration != Duration::zero();
    switch (report) {
    case Report::Start:
        return true;
    case Report::Pause:
        return started && known && _status != Status::Paused;
    case Report::Unpause:
        return started && known && _status != Status::Unpaused;
    case Report::Progress:
        // Progress allowed before the start records TimeUpdate, which counts as started, so a stop
        // can follow it.
        return known && _status != Status::Stopped && (_status != Status::None || _cadence.progressBeforeStart);
    case Report::Stop:
        return started;
    }
    return false;
}

void ReportScheduler::record(Report report)
{
    switch (report) {
    case Report::Start:
        _status = Status::Playing;
        break;
    case Report::Pause:
        _status = Status::Paused;
        break;
    case Report::Unpause:
        _status = Status::Unpaused;
        break;
    case Report::Progress:
        _status = Status::TimeUpdate;
        break;
    case Report::Stop:
        _status = Status::Stopped;
        break;
    }
}

bool ReportScheduler::claim(Report report, Duration duration)
{
    if (!due(report, duration))
        return false;
    record(report);
    return true;
}

void ReportScheduler::restart()
{
    if (_period)
        _period->start(*_cadence.period);
}

void ReportScheduler::loadingChanged(bool loading)
{
    if (_afterLoading) {
        if (loading)
            _afterLoading->stop();
        else
            _afterLoading->start(*_cadence.afterLoading);
    }
    restart();
}

void ReportScheduler::positionChanged(Duration position, Duration duration, double speed)
{
    if (!_cadence.step || duration == Duration::zero())
        return;
    const Duration distance = position > _reference ? position - _reference : _reference - position;
    if (distance >= _cadence.step(speed)) {
        // The reference moves before the callback and whatever the player decides there: a refused
        // report still costs a full step until the next one.
        _reference = position;
        _onDue(Due::Moved);
    }
}

void ReportScheduler::halt()
{
    if (_period)
        _period->stop();
    if (_afterLoading)
        _afterLoading->stop();
}

bool ReportScheduler::isPeriodRunning() const
{
    return _period && _period->isActive();
}
