#include "sessionclock.h"

#include <QTimer>

#include <limits>

namespace {

class QtSessionTimer : public SessionTimer
{
public:
    QtSessionTimer(QObject *parent, bool singleShot) : SessionTimer(parent), _timer(this)
    {
        _timer.setSingleShot(singleShot);
        // A coarse timer may be 5 % off: over 11 s that is more than half a second.
        _timer.setTimerType(Qt::PreciseTimer);
        connect(&_timer, &QTimer::timeout, this, &SessionTimer::timeout);
    }

    void start(int ms) override { _timer.start(ms); }
    void stop() override { _timer.stop(); }
    bool isActive() const override { return _timer.isActive(); }

private:
    QTimer _timer;
};

class SystemClock : public SessionClock
{
public:
    SessionTimer *createTimer(QObject *parent, bool singleShot) override { return new QtSessionTimer(parent, singleShot); }
};

} // namespace

class ManualTimer : public SessionTimer
{
public:
    ManualTimer(ManualClock *clock, QObject *parent, bool singleShot)
        : SessionTimer(parent), _clock(clock), _singleShot(singleShot)
    {
    }

    void start(int ms) override
    {
        _interval = qMax(0, ms);
        _due = _clock->_now + _interval;
        _order = ++_clock->_sequence;
        _active = true;
    }
    void stop() override { _active = false; }
    bool isActive() const override { return _active; }

    ManualClock *_clock;
    bool _singleShot;
    bool _active = false;
    int _interval = 0;
    qint64 _due = 0;
    quint64 _order = 0;
};

void SessionClock::singleShot(int ms, QObject *context, std::function<void()> action)
{
    SessionTimer *timer = createTimer(context, true);
    QObject::connect(timer, &SessionTimer::timeout, context, [timer, action = std::move(action)] {
        timer->deleteLater();
        action();
    });
    timer->start(ms);
}

SessionClock *SessionClock::system()
{
    static SystemClock clock;
    return &clock;
}

SessionTimer *ManualClock::createTimer(QObject *parent, bool singleShot)
{
    auto *timer = new ManualTimer(this, parent, singleShot);
    _timers.append(timer);
    return timer;
}

int ManualClock::activeTimers() const
{
    int n = 0;
    for (const QPointer<SessionTimer> &t : _timers) {
        if (t && t->isActive())
            ++n;
    }
    return n;
}

void ManualClock::advance(qint64 ms)
{
    const qint64 target = _now + qMax<qint64>(0, ms);
    for (;;) {
        _timers.removeIf([](const QPointer<SessionTimer> &t) { return t.isNull(); });
        ManualTimer *next = nullptr;
        for (const QPointer<SessionTimer> &p : std::as_const(_timers)) {
            auto *t = static_cast<ManualTimer *>(p.data());
            if (!t->_active || t->_due > target)
                continue;
            if (!next || t->_due < next->_due || (t->_due == next->_due && t->_order < next->_order))
                next = t;
        }
        if (!next)
            break;
        _now = next->_due;
        if (next->_singleShot) {
            next->_active = false;
        } else {
            // A repeating timer of interval 0 would fire for ever within one step.
            next->_due += qMax(1, next->_interval);
            next->_order = ++_sequence;
        }
        emit next->timeout();
    }
    _now = target;
}
