#include "common/network/request_cancel.h"

#include <QNetworkReply>

#include <utility>

namespace {
thread_local RequestCancel *t_current = nullptr;
}   // namespace

void RequestCancel::cancel()
{
    if (_cancelled)
        return;
    _cancelled = true;
    // The newest first: Qt's HTTP thread may act on each abort before the next is asked, and an
    // aborted request under way frees its connection for the next queued one, which must by then
    // have left the queue.
    const QList<QPointer<QNetworkReply>> replies = std::exchange(_replies, {});
    for (auto reply = replies.crbegin(); reply != replies.crend(); ++reply) {
        if (*reply)
            (*reply)->abort();
    }
}

void RequestCancel::adopt(QNetworkReply *reply)
{
    _replies.removeIf([](const QPointer<QNetworkReply> &held) { return !held || held->isFinished(); });
    _replies.append(reply);
}

RequestCancel::Scope::Scope(RequestCancel *owner)
    : _outer(std::exchange(t_current, owner))
{
}

RequestCancel::Scope::~Scope()
{
    t_current = _outer;
}

RequestCancel *RequestCancel::current()
{
    return t_current;
}
