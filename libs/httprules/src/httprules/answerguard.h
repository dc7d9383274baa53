#pragma once
// AnswerGuard: how long and how large an answer may be. A server that stops sending, sends without
// end, trickles a byte now and then or announces more than any answer of ours can need would
// otherwise hold a request open for ever or fill the memory; the guard gives such an answer up with
// a fault the caller turns into an error the user reads.
//
// It watches one QNetworkReply from the moment it is set (just after the request was handed to the
// manager), collects the body as it arrives and aborts the reply on the first limit it breaks:
//  - silence: no sign of life (bytes sent or received, headers, TLS) for this long. While a
//    connection is still being made the caller's connect time-out decides instead;
//  - whole: the whole answer has not arrived this long after the request left;
//  - maxBytes: the announced length or the bytes received so far exceed this (a HEAD answer's
//    announced length is not a body and does not count).
// It also notices what Qt lets pass: an answer that ends before its announced length (a connection
// reset after "Connection: close" counts as a complete answer there) is cut short, and a request
// Qt sent again after its connection broke is named as such when it then gets no answer.
// Timers come from a TimerSource, so that tests move the clock by hand.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>

#include "timersource.h"

class QNetworkReply;
class QNetworkRequest;

namespace httprules {

// What a JSON or text answer may weigh once read: a few tens of MiB, far above any real answer of a
// media server, Trakt or the danmaku service, far below what hurts.
inline constexpr qint64 kMaxBufferedAnswerBytes = 32 * 1024 * 1024;

struct AnswerLimits
{
    std::chrono::milliseconds silence{0};   // 0: no limit
    std::chrono::milliseconds whole{0};     // 0: no limit
    qint64 maxBytes = 0;                    // 0: no limit
};

class AnswerGuard : public QObject
{
    Q_OBJECT
public:
    enum class Fault { none,
                       silent,
                       slow,
                       tooLarge,
                       cutShort };

    // Sets on a request, before it is sent, what the guard of its answer relies on: with a size
    // limit, Qt's own check of packed answers is off, since the guard counts the unpacked bytes
    // itself (Qt's check fails a packed answer over 10 MiB with nothing but "Decompression
    // failed: ", as for a damaged one, and may then leave the reply unfinished until the silence
    // limit ends it).
    static void prepare(QNetworkRequest &request, const AnswerLimits &limits);

    // Watches `reply` and becomes its child (it goes with the reply).
    static AnswerGuard *watch(QNetworkReply *reply, AnswerLimits limits, TimerSource &timers = TimerSource::system());

    Fault fault() const { return _fault; }
    // The user's text of the fault ("No data for 30 s: ...", in the language of the failure texts);
    // empty without one. A whole-answer limit that ends an answer still coming says so.
    QString faultText() const;
    // The body: what arrived so far and what the reply still holds. Empty after a fault.
    QByteArray takeBody();

    static QString faultText(Fault fault, const AnswerLimits &limits, bool sentAgain = false);

signals:
    // Emitted once, just before the reply is aborted.
    void faulted(httprules::AnswerGuard::Fault fault);

private:
    AnswerGuard(QNetworkReply *reply, AnswerLimits limits, TimerSource &timers);
    void _alive();
    void _limitReading();
    void _onSilence();
    void _collect();
    void _checkAnnounced();
    void _give(Fault fault);
    void _onFinished();

    QPointer<QNetworkReply> _reply;
    AnswerLimits _limits;
    std::unique_ptr<TimerSource::Timer> _silence;
    std::unique_ptr<TimerSource::Timer> _whole;
    QByteArray _body;
    qint64 _announced = -1;   // the announced length of an uncompressed body, or -1
    qint64 _received = 0;
    qint64 _cutAt = 0;
    int _sent = 0;   // times the request was written (more than once: sent again)
    bool _connecting = false;
    bool _head = false;
    bool _answering = false;   // the answer's head or some of its body has come
    Fault _fault = Fault::none;
};

}   // namespace httprules
