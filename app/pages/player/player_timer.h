#pragma once
// PlayerTimer: the timer of the player controls' held keys and auto-hide, a QML object like Qt's
// `Timer` but taken from a `TimerSource`. The controls run on Qt's precise timers; a test puts a
// manual clock in their place (`setTimerSource`) and moves it by hand, so the delays of a held
// key (300 ms, then every 50 or 200 ms) and the 3 s before the controls hide are checked exactly,
// whatever the load of the machine.

#include "timersource.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class PlayerTimer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool repeat READ repeat WRITE setRepeat NOTIFY repeatChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    explicit PlayerTimer(QObject *parent = nullptr);
    ~PlayerTimer() override;

    int interval() const { return _interval; }
    void setInterval(int interval);
    bool repeat() const { return _repeat; }
    void setRepeat(bool repeat);
    bool running() const;

    // (Re)starts from now with the current interval and repeat; a running timer starts over.
    Q_INVOKABLE void start();
    Q_INVOKABLE void restart() { start(); }
    Q_INVOKABLE void stop();

    // Where timers made from now on come from; null gives back the system's. Tests only.
    static void setTimerSource(TimerSource *source);

signals:
    void intervalChanged();
    void repeatChanged();
    void runningChanged();
    void triggered();

private:
    std::unique_ptr<TimerSource::Timer> _single;
    std::unique_ptr<TimerSource::Timer> _repeating;
    TimerSource::Timer *_current = nullptr;
    int _interval = 1000;
    bool _repeat = false;
};
