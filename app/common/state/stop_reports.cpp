#include "common/state/stop_reports.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

#include <memory>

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
    // Each pass waits on a promise the next notice keeps, not on QCoro's signal awaiter: that one
    // is resumed by a queued call, and when the notice comes twice in one turn (the last report
    // settles, and one added in that turn fails before it is sent) the second call ran on the
    // awaiter the first had already ended.
    while (_pending > 0) {
        auto notice = std::make_shared<QPromise<void>>();
        notice->start();
        connect(this, &StopReports::allSettled, this, [notice] { notice->finish(); }, Qt::SingleShotConnection);
        co_await notice->future();
    }
}
