/*
 * Wraps TimerSource timers in QObjects that report timeouts as a signal, and builds one-time calls
 * on top of them.
 */
#include "sessionclock.h"

SessionTimer::SessionTimer(TimerSource &source, bool singleShot, QObject *parent)
    : QObject(parent), _timer(source.createTimer(singleShot, [this] { emit timeout(); }))
{
}

SessionTimer::~SessionTimer() = default;

void SessionTimer::start(int ms)
{
    // A negative interval counts as 0.
    _timer->start(std::chrono::milliseconds(qMax(0, ms)));
}

void SessionTimer::stop()
{
    _timer->stop();
}

bool SessionTimer::isActive() const
{
    return _timer->isActive();
}

SessionTimer *SessionClock::createTimer(QObject *parent, bool singleShot)
{
    return new SessionTimer(_source, singleShot, parent);
}

void SessionClock::singleShot(int ms, QObject *context, std::function<void()> action)
{
    // As a child of the context, the timer goes with it, and the action then never runs.
    SessionTimer *timer = createTimer(context, true);
    QObject::connect(timer, &SessionTimer::timeout, context, [timer, action = std::move(action)] {
        // Deleted later because the timer is still emitting its signal here.
        timer->deleteLater();
        action();
    });
    timer->start(ms);
}

SessionClock *SessionClock::system()
{
    static SessionClock clock(TimerSource::system());
    return &clock;
}
