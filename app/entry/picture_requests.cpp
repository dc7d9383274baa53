#include "entry/picture_requests.h"

#include <utility>

PictureRequestsSettle::PictureRequestsSettle(TimerSource &timers, std::chrono::milliseconds quiet,
                                             std::chrono::milliseconds cap, QObject *parent)
    : QObject(parent), _quietInterval(quiet), _capInterval(cap)
{
    _quiet = timers.createTimer(true, [this] {
        if (_inFlight == 0)
            _settle();
    });
    _cap = timers.createTimer(true, [this] { _settle(); });
}

void PictureRequestsSettle::requestStarted()
{
    if (_settled)
        return;
    ++_inFlight;
    _quiet->stop();
}

void PictureRequestsSettle::requestEnded()
{
    if (_settled || _inFlight == 0)
        return;
    --_inFlight;
    _check();
}

void PictureRequestsSettle::arm()
{
    if (_armed || _settled)
        return;
    _armed = true;
    _cap->start(_capInterval);
    _check();
}

void PictureRequestsSettle::_check()
{
    // Restarted at each picture that ends: the screen's next pictures are often asked for only
    // once the earlier ones (a row's answer, a carousel's first page) have come.
    if (_armed && _inFlight == 0)
        _quiet->start(_quietInterval);
}

void PictureRequestsSettle::_settle()
{
    if (_settled.exchange(true))
        return;
    _quiet->stop();
    _cap->stop();
    emit settled();
}

SettlingImageProvider::SettlingImageProvider(QQuickAsyncImageProvider *inner, PictureRequestsSettle *settle)
    : _inner(inner), _settle(settle)
{
}

SettlingImageProvider::~SettlingImageProvider() = default;

QQuickImageResponse *SettlingImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    QQuickImageResponse *response = _inner->requestImageResponse(id, requestedSize);
    // Called on the picture reader's thread; the counts go to the settle object's own thread.
    QPointer<PictureRequestsSettle> settle = _settle;
    if (!response || !settle || settle->isSettled())
        return response;
    QMetaObject::invokeMethod(settle.get(), [settle] {
        if (settle)
            settle->requestStarted();
    });
    // Ended once: by its answer, or by its end when it was cancelled before one.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    const auto end = [settle, ended] {
        if (ended->exchange(true) || !settle)
            return;
        QMetaObject::invokeMethod(settle.get(), [settle] {
            if (settle)
                settle->requestEnded();
        });
    };
    QObject::connect(response, &QQuickImageResponse::finished, response, end, Qt::DirectConnection);
    QObject::connect(response, &QObject::destroyed, response, end, Qt::DirectConnection);
    return response;
}
