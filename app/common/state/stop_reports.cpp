#include "common/state/stop_reports.h"

#include <QCoro/QCoroSignal>

StopReports &StopReports::instance()
{
    static StopReports *reports = new StopReports;
    return *reports;
}

void StopReports::add(QCoro::Task<void> report)
{
    ++_pending;
    auto following = _follow(std::move(report));
    Q_UNUSED(following);
}

QCoro::Task<void> StopReports::_follow(QCoro::Task<void> report)
{
    try {
        co_await std::move(report);
    } catch (...) {
    }
    // The registry is never destroyed: `this` is still there.
    if (--_pending == 0)
        emit allSettled();
}

QCoro::Task<void> StopReports::settled()
{
    while (_pending > 0)
        co_await qCoro(this, &StopReports::allSettled);
}
