#include "common/network/request_cancel.h"

#include <QNetworkReply>

#include "common/network/extra_keys.h"
#include "common/network/http_types.h"

#include <utility>

namespace {
thread_local RequestCancel *t_current = nullptr;
// Marks a reply that setAside() aborted.
constexpr const char *kSetAside = "zelvoSetAside";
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

int RequestCancel::setAside()
{
    if (_cancelled)
        return 0;
    // The newest first, as in cancel().
    const QList<QPointer<QNetworkReply>> replies = std::exchange(_replies, {});
    int ended = 0;
    for (auto reply = replies.crbegin(); reply != replies.crend(); ++reply) {
        if (*reply && !(*reply)->isFinished()) {
            (*reply)->setProperty(kSetAside, true);
            (*reply)->abort();
            ++ended;
        }
    }
    return ended;
}

bool RequestCancel::wasSetAside(const QNetworkReply *reply)
{
    return reply && reply->property(kSetAside).toBool();
}

bool RequestCancel::isSetAside(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &e) {
        return e.type() == HttpErrorType::cancel && e.requestOptions().extra.get<bool>(extra_keys::setAside).value_or(false);
    } catch (...) {
        return false;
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
