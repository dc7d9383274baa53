#include "httprules/answerguard.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "failuretexts/texts.h"

namespace httprules {

namespace {

QString duration(std::chrono::milliseconds ms)
{
    if (ms.count() % 1000 == 0)
        return failuretexts::durationSeconds(ms.count() / 1000);
    return failuretexts::durationMilliseconds(ms.count());
}

QString size(qint64 bytes)
{
    constexpr qint64 mib = 1024 * 1024;
    if (bytes % mib == 0)
        return failuretexts::sizeMebibytes(bytes / mib);
    return failuretexts::sizeBytes(bytes);
}

// What Qt's network thread holds of an answer before this side has taken it.
constexpr qint64 kReadBufferBytes = 256 * 1024;

bool isHead(const QNetworkReply *reply)
{
    if (reply->operation() == QNetworkAccessManager::HeadOperation)
        return true;
    return reply->operation() == QNetworkAccessManager::CustomOperation
        && reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray().toUpper() == "HEAD";
}

}   // namespace

void AnswerGuard::prepare(QNetworkRequest &request, const AnswerLimits &limits)
{
    if (limits.maxBytes > 0)
        request.setDecompressedSafetyCheckThreshold(-1);
}

AnswerGuard *AnswerGuard::watch(QNetworkReply *reply, AnswerLimits limits, TimerSource &timers)
{
    return new AnswerGuard(reply, limits, timers);
}

AnswerGuard::AnswerGuard(QNetworkReply *reply, AnswerLimits limits, TimerSource &timers)
    : QObject(reply), _reply(reply), _limits(limits), _head(isHead(reply))
{
    using namespace std::chrono_literals;
    _limitReading();
    if (_limits.silence > 0ms) {
        _silence = timers.createTimer(true, [this] { _onSilence(); });
        _silence->start(_limits.silence);
    }
    if (_limits.whole > 0ms) {
        _whole = timers.createTimer(true, [this] { _give(Fault::slow); });
        _whole->start(_limits.whole);
    }
    connect(reply, &QNetworkReply::socketStartedConnecting, this, [this] {
        _connecting = true;
        _limitReading();
    });
    connect(reply, &QNetworkReply::requestSent, this, [this] {
        ++_sent;
        _limitReading();
        _alive();
    });
    connect(reply, &QNetworkReply::encrypted, this, &AnswerGuard::_alive);
    connect(reply, &QNetworkReply::uploadProgress, this, &AnswerGuard::_alive);
    connect(reply, &QNetworkReply::downloadProgress, this, &AnswerGuard::_alive);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        _answering = true;
        _alive();
        _checkAnnounced();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this] {
        _answering = true;
        _alive();
        _collect();
    });
    connect(reply, &QNetworkReply::finished, this, &AnswerGuard::_onFinished);
}

void AnswerGuard::_limitReading()
{
    // Qt's network thread holds what it read until this side takes it; a bounded read buffer makes
    // it wait for that instead of reading on, and lets it see an abort. Unbounded, it reads a fast
    // answer on for as long as the socket has bytes, handing nothing over and taking no abort: the
    // connection stays open and the memory grows after the answer was given up. The size set on
    // the reply reaches the request's part in that thread only once the request has started
    // there: Qt starts a request with a body (a POST) before this side could set it, so it is set
    // again when the connection is made and when the request has been written. (Chunks of a few
    // bytes that come faster than Qt parses them are still not handed over: the silence limit
    // ends such an answer, and its abort closes the connection.)
    if (_reply)
        _reply->setReadBufferSize(kReadBufferBytes);
}

void AnswerGuard::_alive()
{
    _connecting = false;
    if (_silence && _fault == Fault::none && _reply && !_reply->isFinished())
        _silence->start(_limits.silence);
}

void AnswerGuard::_onSilence()
{
    if (_connecting) {
        // Still making the connection: the caller's connect time-out is the rule for that.
        _silence->start(_limits.silence);
        return;
    }
    _give(Fault::silent);
}

void AnswerGuard::_checkAnnounced()
{
    if (_head || !_reply)
        return;
    bool ok = false;
    const qint64 announced = _reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    if (!ok)
        return;
    // A compressed body arrives unpacked: its length is not the announced one.
    const QByteArray encoding = _reply->rawHeader("Content-Encoding").trimmed().toLower();
    const int status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if ((encoding.isEmpty() || encoding == "identity") && status >= 200 && status != 204 && status != 304)
        _announced = announced;
    if (_limits.maxBytes > 0 && announced > _limits.maxBytes)
        _give(Fault::tooLarge);
}

void AnswerGuard::_collect()
{
    if (_fault != Fault::none || !_reply)
        return;
    const QByteArray piece = _reply->readAll();
    _received += piece.size();
    _body += piece;
    if (_limits.maxBytes > 0 && _body.size() > _limits.maxBytes)
        _give(Fault::tooLarge);
}

void AnswerGuard::_onFinished()
{
    if (_silence)
        _silence->stop();
    if (_whole)
        _whole->stop();
    if (_fault != Fault::none || !_reply || _reply->error() != QNetworkReply::NoError)
        return;
    _collect();
    // Qt takes a reset after "Connection: close" for the end of the answer, however much is missing.
    if (_fault == Fault::none && _announced >= 0 && _received < _announced) {
        _fault = Fault::cutShort;
        _cutAt = _received;
        _body = QByteArray();
    }
}

void AnswerGuard::_give(Fault fault)
{
    if (_fault != Fault::none || !_reply || _reply->isFinished())
        return;
    _fault = fault;
    _body = QByteArray();
    if (_silence)
        _silence->stop();
    if (_whole)
        _whole->stop();
    emit faulted(fault);
    // Aborting finishes the reply at once; whoever waits for it may go on from here.
    if (_reply)
        _reply->abort();
}

QByteArray AnswerGuard::takeBody()
{
    if (_fault != Fault::none)
        return {};
    if (_reply)
        _body += _reply->readAll();
    return std::exchange(_body, QByteArray());
}

QString AnswerGuard::faultText() const
{
    if (_fault == Fault::cutShort)
        return failuretexts::answerCutShortAt(_cutAt, _announced);
    // A whole-answer limit that ends an answer still coming (a trickle) says so: the server was
    // not silent, it was slow.
    if (_fault == Fault::slow && _answering)
        return failuretexts::answerStillComing(duration(_limits.whole));
    return faultText(_fault, _limits, _sent > 1);
}

QString AnswerGuard::faultText(Fault fault, const AnswerLimits &limits, bool sentAgain)
{
    switch (fault) {
    case Fault::none:
        return {};
    case Fault::silent:
        // Qt sends a request again by itself when its connection broke before the answer.
        if (sentAgain)
            return failuretexts::answerSilentAfterResend(duration(limits.silence));
        return failuretexts::answerSilent(duration(limits.silence));
    case Fault::cutShort:
        return failuretexts::answerCutShort();
    case Fault::slow:
        return failuretexts::answerTooSlow(duration(limits.whole));
    case Fault::tooLarge:
        return failuretexts::answerTooLarge(size(limits.maxBytes));
    }
    return {};
}

}   // namespace httprules
