#pragma once
// SessionClock: where the playback session takes its timers from.
//
// It is the session's face of the one timer seam of the code base, TimerSource (libs/timing):
// each SessionTimer is a TimerSource timer that reports its timeouts as a Qt signal and lives as
// a child of the object that uses it. The program uses Qt's precise timers
// (SessionClock::system(), over TimerSource::system()). ManualClock runs over a ManualTimerSource,
// whose time moves only when advance() is called, so that rules about the 11 s report cadence,
// the 1 s reload delay or the 10 s clean-up cap can be checked without waiting for them.
// Everything runs on the thread of the session (the GUI thread).

#include "timersource.h"

#include <QObject>

#include <functional>
#include <memory>

class SessionTimer : public QObject
{
    Q_OBJECT

public:
    // A stopped timer from `source`, owned by `parent`; a single-shot one stops at its first
    // timeout.
    SessionTimer(TimerSource &source, bool singleShot, QObject *parent);
    ~SessionTimer() override;

    // Starts the timer, or starts it again from now, with `ms` as its interval.
    void start(int ms);
    void stop();
    bool isActive() const;

signals:
    void timeout();

private:
    std::unique_ptr<TimerSource::Timer> _timer;
};

class SessionClock
{
public:
    explicit SessionClock(TimerSource &source)
        : _source(source) {}
    virtual ~SessionClock() = default;
    SessionClock(const SessionClock &) = delete;
    SessionClock &operator=(const SessionClock &) = delete;

    // A stopped timer owned by `parent`; a single-shot one stops at its first timeout.
    SessionTimer *createTimer(QObject *parent, bool singleShot);

    // Runs `action` once, `ms` from now, unless `context` is gone by then.
    void singleShot(int ms, QObject *context, std::function<void()> action);

    TimerSource &source() const { return _source; }

    // Qt's timers, the clock of every session unless it is given another.
    static SessionClock *system();

private:
    TimerSource &_source;
};

namespace detail {
// Holds the manual source so that it exists before the SessionClock that refers to it.
struct ManualSourceHolder
{
    ManualTimerSource manual;
};
}   // namespace detail

class ManualClock : private detail::ManualSourceHolder, public SessionClock
{
public:
    ManualClock()
        : SessionClock(manual) {}

    // Milliseconds since the clock was made.
    qint64 now() const { return qint64(manual.now().count()); }
    // Moves the time on by `ms`, firing every timer that falls due on the way in the order of
    // their due times (a repeating timer as often as it falls due).
    void advance(qint64 ms) { manual.advance(std::chrono::milliseconds(ms)); }
    // Timers started and not yet run out or stopped.
    int activeTimers() const { return manual.activeCount(); }
    // The same clock for code that takes a TimerSource.
    ManualTimerSource &timers() { return manual; }
};
