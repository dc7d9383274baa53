#pragma once
// A wait for a signal with a time limit, for a coroutine: `co_await untilSignalOrTime(...)`.
//
// Not QCoro 0.8's own timed waits (`qCoro(object, &Class::signal, timeout)`, and the I/O waits
// built on it: `waitForFinished(timeout)` of a network reply, `waitForConnected`,
// `waitForBytesWritten` and `readLine` of a socket with a time limit). Their signal's call is queued
// and their limit's is not: when the thread has been held past the limit (a loaded machine), the
// signal and the limit fall due in the same turn of the event loop, the limit ends the wait, the
// coroutine goes on and frees the awaiter that lived in its frame, and the queued call then stops
// the freed awaiter's timer and resumes the ended coroutine (a crash, or a heap damaged far from
// the cause). Here the signal and the limit each end one shared wait, whichever comes first; the
// other finds it ended, and neither touches the coroutine's frame.

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

namespace zelvo {

// True once `signal` of `sender` has been emitted (or `already`, asked once the signal is
// connected, says that what it tells of has happened before), false once `limit` (negative: none)
// has passed first or `sender` is destroyed first. The signal's call (made as `type` says: queued,
// it comes after what is queued before it, also for a signal emitted on the sender's own thread)
// and the limit run on `sender`'s thread, which must be the awaiting one's.
template <class Sender, class Signal>
QCoro::Task<bool> untilSignalOrTime(Sender *sender, Signal signal, std::chrono::milliseconds limit,
                                    std::function<bool()> already = {}, Qt::ConnectionType type = Qt::AutoConnection)
{
    if (!sender)
        co_return false;
    struct Wait
    {
        QPromise<bool> done;
        bool ended = false;
        QMetaObject::Connection signalled;
        QMetaObject::Connection gone;
        void end(bool byTheSignal)
        {
            if (std::exchange(ended, true))
                return;
            // A sender that stays (a socket asked again) keeps no call of an ended wait.
            QObject::disconnect(signalled);
            QObject::disconnect(gone);
            done.addResult(byTheSignal);
            done.finish();
        }
    };
    auto wait = std::make_shared<Wait>();
    wait->done.start();
    wait->signalled = QObject::connect(
        sender, signal, sender, [wait] { wait->end(true); }, type);
    wait->gone = QObject::connect(sender, &QObject::destroyed, [wait] { wait->end(false); });
    // A negative limit is none; one past what a timer holds (about 24 days) is that much.
    if (limit.count() >= 0)
        QTimer::singleShot(std::min(limit, std::chrono::milliseconds(std::numeric_limits<int>::max())), sender,
                           [wait] { wait->end(false); });
    if (already && already())
        wait->end(true);
    QFuture<bool> ended = wait->done.future();
    co_return co_await ended;
}

// True once `reply` (a network reply: `finished`, `isFinished`) has finished, also before the wait;
// false as above.
template <class Reply>
QCoro::Task<bool> untilFinishedOrTime(Reply *reply, std::chrono::milliseconds limit)
{
    return untilSignalOrTime(reply, &Reply::finished, limit, [reply] { return reply->isFinished(); });
}

}   // namespace zelvo
