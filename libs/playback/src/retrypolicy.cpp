#include "retrypolicy.h"

RetryPolicy::RetryPolicy(TimerSource &timers)
{
    _timer = timers.createTimer(true, [this] {
        // Taken out first: the reload may fail at once and schedule the next one.
        const Reload reload = std::move(_reload);
        _reload = nullptr;
        if (reload)
            reload(_from);
    });
}

RetryPolicy::~RetryPolicy() = default;

bool RetryPolicy::isFailure(mpv_end_file_reason reason, int error, Duration position, Duration duration)
{
    if (reason == MPV_END_FILE_REASON_ERROR)
        return true;
    if (reason == MPV_END_FILE_REASON_REDIRECT)
        return error != 0;
    // An end of file before 90 % of a known length: the stream broke off.
    return reason == MPV_END_FILE_REASON_EOF && duration > Duration::zero()
        && double(position.count()) < 0.9 * double(duration.count());
}

bool RetryPolicy::failed(Duration position, Duration duration, Duration loadStart, Reload reload)
{
    const int previous = _count++;
    if (previous >= kMaxRetries) {
        cancel();
        return false;
    }
    // Broken at the very end (the position is the length): from where the load began.
    _from = position == duration ? loadStart : position;
    _retryPosition = _from;
    _reload = std::move(reload);
    _timer->start(kDelay);
    return true;
}

void RetryPolicy::reached(Duration position)
{
    if (_count > 0 && _retryPosition && position >= *_retryPosition + kRecovered) {
        _count = 0;
        _retryPosition.reset();
    }
}

void RetryPolicy::reset()
{
    cancel();
    _count = 0;
    _retryPosition.reset();
}

void RetryPolicy::cancel()
{
    _timer->stop();
    _reload = nullptr;
}

bool RetryPolicy::isPending() const
{
    return _timer->isActive();
}
