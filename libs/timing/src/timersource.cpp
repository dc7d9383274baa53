/*
 * Provides timers on two clocks behind one interface. The system source wraps one QTimer per timer
 * and relies on the event loop; the manual source keeps its timers in a shared State and fires
 * them only from inside advance(). There, start() sets a due time and a sequence number, and
 * advance() repeatedly picks the earliest active timer, moves the clock to its due time and runs
 * its call, until none is due within the step.
 */
#include "timersource.h"

#include <QTimer>

#include <algorithm>
#include <vector>

using namespace std::chrono_literals;

namespace {

class SystemTimer final : public TimerSource::Timer
{
public:
    SystemTimer(bool singleShot, std::function<void()> onTimeout)
    {
        _timer.setSingleShot(singleShot);
        _timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_timer, &QTimer::timeout, &_timer, std::move(onTimeout), Qt::DirectConnection);
    }
    void start(std::chrono::milliseconds interval) override { _timer.start(std::max(interval, 0ms)); }
    void stop() override { _timer.stop(); }
    bool isActive() const override { return _timer.isActive(); }

private:
    QTimer _timer;
};

class SystemTimerSource final : public TimerSource
{
public:
    std::unique_ptr<Timer> createTimer(bool singleShot, std::function<void()> onTimeout) override
    {
        return std::make_unique<SystemTimer>(singleShot, std::move(onTimeout));
    }
};

}   // namespace

TimerSource &TimerSource::system()
{
    static SystemTimerSource source;
    return source;
}

// ---- the manual clock --------------------------------------------------------------------------

class ManualSourceTimer;

// Holds plain pointers: a timer adds itself when constructed and removes itself when destroyed.
// Its share in the State lets it outlive the source.
struct ManualTimerSource::State
{
    std::chrono::milliseconds now{0};
    quint64 startSequence = 0;
    std::vector<ManualSourceTimer *> timers;
};

class ManualSourceTimer final : public TimerSource::Timer
{
public:
    ManualSourceTimer(std::shared_ptr<ManualTimerSource::State> state, bool singleShot, std::function<void()> onTimeout)
        : state(std::move(state)), singleShot(singleShot), onTimeout(std::move(onTimeout))
    {
        this->state->timers.push_back(this);
    }
    ~ManualSourceTimer() override
    {
        auto &timers = state->timers;
        timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
    }
    void start(std::chrono::milliseconds value) override
    {
        interval = std::max(value, 0ms);
        due = state->now + interval;
        // A restart takes a fresh number, so among equal due times the timer moves behind those
        // already started.
        order = ++state->startSequence;
        active = true;
    }
    void stop() override { active = false; }
    bool isActive() const override { return active; }

    std::shared_ptr<ManualTimerSource::State> state;
    const bool singleShot;
    const std::function<void()> onTimeout;
    bool active = false;
    std::chrono::milliseconds interval{0};
    std::chrono::milliseconds due{0};
    quint64 order = 0;
};

ManualTimerSource::ManualTimerSource()
    : _state(std::make_shared<State>()) {}

ManualTimerSource::~ManualTimerSource() = default;

std::unique_ptr<TimerSource::Timer> ManualTimerSource::createTimer(bool singleShot, std::function<void()> onTimeout)
{
    return std::make_unique<ManualSourceTimer>(_state, singleShot, std::move(onTimeout));
}

std::chrono::milliseconds ManualTimerSource::now() const
{
    return _state->now;
}

void ManualTimerSource::advance(std::chrono::milliseconds step)
{
    // Keep the state alive even if a call destroys this source.
    const std::shared_ptr<State> state = _state;
    const std::chrono::milliseconds target = state->now + std::max(step, 0ms);
    // Searches afresh on each pass, because a call may start, stop, create or destroy timers.
    for (;;) {
        ManualSourceTimer *next = nullptr;
        for (ManualSourceTimer *t : state->timers) {
            if (t->active && t->due <= target
                && (!next || t->due < next->due || (t->due == next->due && t->order < next->order)))
                next = t;
        }
        if (!next)
            break;
        state->now = next->due;
        // The timer's state is settled before its call, so that the call can stop or restart it
        // and have the last word. A repeating timer of 50 ms, started at 0 and advanced by 175 ms,
        // fires at 50, 100 and 150 and is left due at 200.
        if (next->singleShot) {
            next->active = false;
        } else {
            // The due time must move by at least 1 ms, or an interval of 0 would keep this loop
            // from ending.
            next->due += std::max(next->interval, 1ms);
            next->order = ++state->startSequence;
        }
        // A copy: the call may destroy its own timer.
        const std::function<void()> call = next->onTimeout;
        if (call)
            call();
    }
    // The clock covers the whole step even when the last timer fired earlier, as at 150 of 175.
    state->now = target;
}

int ManualTimerSource::activeCount() const
{
    return int(std::count_if(_state->timers.begin(), _state->timers.end(),
                             [](const ManualSourceTimer *t) { return t->active; }));
}
