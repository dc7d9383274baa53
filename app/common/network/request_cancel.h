#pragma once
// RequestCancel: ends the requests of one owner together. A page's loader cancels when its page
// goes, so the server is no longer asked for sections nobody will see: Qt's HTTP stack sends six
// requests to a host at a time and queues the rest, and without this the queued ones went out
// after the page had gone, the running ones ran to their end.
//
// The requests that HttpUtil starts inside own() belong to the owner. Once cancelled, such a
// request still queued is never sent, one under way is aborted (its connection closes), and a
// re-send of it (a retry, a failover, a redirect) is not sent; each ends in an HttpError of type
// `cancel`, which no recovery step retries. Requests of other owners, the response cache and
// requests started outside own() are untouched.
//
// A state holder (Cubit) has one, made on first use and cancelled when the holder closes:
//
//     auto request = requests()->own([&] { return Repository::getItemList(...); });
//     const ItemList list = co_await std::move(request);
//
// own() marks what is started while `start` runs: HttpUtil builds every request before the call
// that asks for it first waits, so the coroutine it returns is marked whole. The mark never stays
// open across a co_await.
//
// setAside() gives up what runs or waits now in the same way but leaves the owner open: a page
// hidden behind another (another branch of the shell, a page pushed over it) sets its requests
// aside, so that a slow server's answers it no longer shows do not hold the six connections the
// page now shown needs, and asks again when it is shown again. Such a request ends in an HttpError
// of type `cancel` that isSetAside() tells apart: it is no failure to tell the user of.

#include <QList>
#include <QObject>
#include <QPointer>

#include <exception>

class QNetworkReply;

class RequestCancel : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Ends every request of this owner, running or queued, and refuses those started later;
    // idempotent. Their callers see them fail (type cancel) from the next turn of the event
    // loop on, never within this call, which a holder makes from its close.
    void cancel();
    bool isCancelled() const { return _cancelled; }

    // Ends every request of this owner running or queued now, as cancel() does, but requests
    // started later go out as usual. Returns how many it ended.
    int setAside();
    // A failure of a request that setAside() ended.
    static bool isSetAside(const std::exception_ptr &error);
    // The transport's side: whether `reply` was ended by setAside().
    static bool wasSetAside(const QNetworkReply *reply);

    // Runs `start` (a call that starts requests and gives back their task); the requests started
    // meanwhile on this thread belong to this owner.
    template <class Start>
    auto own(Start start)
    {
        const Scope scope(this);
        return start();
    }

    // The owner whose own() is running on this thread (the innermost; null: none).
    static RequestCancel *current();

    // The transport's side: `reply`, sent for this owner, is aborted by cancel().
    void adopt(QNetworkReply *reply);

private:
    class Scope
    {
    public:
        explicit Scope(RequestCancel *owner);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        RequestCancel *_outer;
    };

    bool _cancelled = false;
    QList<QPointer<QNetworkReply>> _replies;   // in the order they were sent
};
