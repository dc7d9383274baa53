#pragma once

// The pictures the first screens ask for at the start, followed so that work which would hold them
// up (libmpv's load holds the dynamic loader, which the picture reader's thread, the decoding
// workers and llvmpipe's shader compilation all need) can wait until they have come.

#include "timersource.h"

#include <QObject>
#include <QPointer>
#include <QQuickAsyncImageProvider>

#include <atomic>
#include <chrono>
#include <memory>

// Says once (`settled`) that the start's pictures have come: after `arm()`, as soon as no picture
// has been in flight for `quiet`, or `cap` after `arm()` whatever is still in flight (a server that
// never answers must not hold the rest back). Counts are given on the thread that owns the object.
class PictureRequestsSettle : public QObject
{
    Q_OBJECT
public:
    // At the start: the next row's pictures are asked for within a few frames of the last one's end.
    static constexpr std::chrono::milliseconds startQuiet{300};
    static constexpr std::chrono::milliseconds startCap{3000};

    PictureRequestsSettle(TimerSource &timers, std::chrono::milliseconds quiet, std::chrono::milliseconds cap,
                          QObject *parent = nullptr);

    void requestStarted();
    void requestEnded();
    // From here on the quiet period counts (the first screen has been drawn; pictures asked for
    // before count as well).
    void arm();
    // Any thread may ask.
    bool isSettled() const { return _settled; }
    int inFlight() const { return _inFlight; }

signals:
    void settled();

private:
    void _check();
    void _settle();

    std::unique_ptr<TimerSource::Timer> _quiet;
    std::unique_ptr<TimerSource::Timer> _cap;
    std::chrono::milliseconds _quietInterval;
    std::chrono::milliseconds _capInterval;
    int _inFlight = 0;
    bool _armed = false;
    std::atomic<bool> _settled{false};
};

// An image provider that hands every request to `inner` and tells `settle` (on its own thread)
// when each response has begun and ended, until it has settled; afterwards it only hands on.
class SettlingImageProvider : public QQuickAsyncImageProvider
{
public:
    SettlingImageProvider(QQuickAsyncImageProvider *inner, PictureRequestsSettle *settle);
    ~SettlingImageProvider() override;
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

private:
    std::unique_ptr<QQuickAsyncImageProvider> _inner;
    QPointer<PictureRequestsSettle> _settle;
};
