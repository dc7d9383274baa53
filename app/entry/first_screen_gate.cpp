/*
 * Opens once: when the first screen is placed and no reads are pending, in whichever order the two
 * are reported, or when the cap runs out. `waitToShow` suspends its caller until then.
 */
#include "entry/first_screen_gate.h"

#include <QCoro/QCoroSignal>

FirstScreenGate::FirstScreenGate(TimerSource &timers, std::chrono::milliseconds cap, QObject *parent)
    : QObject(parent), _capInterval(cap)
{
    _cap = timers.createTimer(true, [this] { _openNow(true); });
}

void FirstScreenGate::screenPlaced()
{
    _placed = true;
    if (!_readsPending)
        _openNow(false);
}

void FirstScreenGate::setReadsPending(bool pending)
{
    _readsPending = pending;
    if (_placed && !pending)
        _openNow(false);
}

QCoro::Task<> FirstScreenGate::waitToShow()
{
    if (_open)
        co_return;
    // A further waiter must not restart the running cap and so postpone the showing.
    if (!_cap->isActive())
        _cap->start(_capInterval);
    co_await qCoro(this, &FirstScreenGate::opened);
}

void FirstScreenGate::_openNow(bool byCap)
{
    if (_open)
        return;
    _open = true;
    _byCap = byCap;
    _cap->stop();
    emit opened();
}
