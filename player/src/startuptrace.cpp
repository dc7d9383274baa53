#include "startuptrace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <memory>

Q_LOGGING_CATEGORY(lcPlayerStartup, "zelvo.player.startup", QtWarningMsg)

namespace startup_trace {

void mark(const char *what)
{
    if (!lcPlayerStartup().isDebugEnabled())
        return;
    QElapsedTimer now;
    now.start();
    qCDebug(lcPlayerStartup).noquote().nospace() << "startup: " << what << " at " << now.msecsSinceReference() << " ms";
}

bool enabled()
{
    return lcPlayerStartup().isDebugEnabled();
}


void watchStalls(int forMs)
{
    if (!enabled())
        return;
    constexpr int kTickMs = 5;
    constexpr qint64 kStallMs = 50;
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(kTickMs);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto last = std::make_shared<qint64>(0);
    auto longest = std::make_shared<qint64>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, last, longest, forMs] {
        const qint64 now = clock->elapsed();
        const qint64 gap = now - *last - kTickMs;
        *last = now;
        if (gap > kStallMs) {
            QElapsedTimer stamp;
            stamp.start();
            qCDebug(lcPlayerStartup).noquote().nospace()
                << "startup: GUI thread stalled " << gap << " ms until " << stamp.msecsSinceReference() << " ms";
        }
        *longest = std::max(*longest, gap);
        if (now >= forMs) {
            qCDebug(lcPlayerStartup).noquote().nospace()
                << "startup: longest GUI thread stall " << std::max<qint64>(0, *longest) << " ms in " << now << " ms";
            timer->deleteLater();
        }
    });
    timer->start();
}

}   // namespace startup_trace
