#pragma once
// SessionClock: where the playback session takes its timers from.
//
// The program uses Qt's precise timers (SessionClock::system()). ManualClock keeps a time of its
// own that moves only when advance() is called, so that rules about the 11 s report cadence, the
// 1 s reload delay or the 10 s clean-up cap can be checked without waiting for them. Everything
// runs on the thread of the session (the GUI thread).

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class SessionTimer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts the timer, or starts it again from now, with `ms` as its interval.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void timeout();
};

class SessionClock
{
public:
    virtual ~SessionClock() = default;

    // A stopped timer owned by `parent`; a single-shot one stops at its first timeout.
    virtual SessionTimer *createTimer(QObject *parent, bool singleShot) = 0;

    // Runs `action` once, `ms` from now, unless `context` is gone by then.
    void singleShot(int ms, QObject *context, std::function<void()> action);

    // Qt's timers, the clock of every session unless it is given another.
    static SessionClock *system();
};

class ManualTimer;

class ManualClock : public SessionClock
{
public:
    SessionTimer *createTimer(QObject *parent, bool singleShot) override;

    // Milliseconds since the clock was made.
    qint64 now() const { return _now; }
    // Moves the time on by `ms`, firing every timer that falls due on the way in the order of
    // their due times (a repeating timer as often as it falls due).
    void advance(qint64 ms);
    // Timers started and not yet run out or stopped.
    int activeTimers() const;

private:
    friend class ManualTimer;
    qint64 _now = 0;
    quint64 _sequence = 0;
    QList<QPointer<SessionTimer>> _timers;   // all ManualTimer
};
