#pragma once
// The state behind ListScrollController.qml (the arrows over a horizontal row): whether each arrow
// shows for the row's offset, where a click takes the row, and the click throttle (a click less than
// 300 ms after the last accepted one is ignored).
//
// Times come from a monotonic clock; tests hand their own with setClock.

#include <QElapsedTimer>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "models/extension_covers.h"

class ListScrollState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ListScrollState(QObject *parent = nullptr);

    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock) { _clock = std::move(clock); }

    // The arrows show while the row can move that way by more than a pixel.
    Q_INVOKABLE static bool canScrollPrevious(double offset, double minExtent)
    {
        return RowScroll::canScrollPrevious(offset, minExtent);
    }
    Q_INVOKABLE static bool canScrollNext(double offset, double maxExtent)
    {
        return RowScroll::canScrollNext(offset, maxExtent);
    }
    // 0.6 of the viewport per click; at or past an end, 0.1 of the viewport beyond it (the row then
    // settles on the end).
    Q_INVOKABLE static double nextTarget(double offset, double maxExtent, double viewportWidth)
    {
        return RowScroll::nextTarget(offset, maxExtent, viewportWidth);
    }
    Q_INVOKABLE static double previousTarget(double offset, double minExtent, double viewportWidth)
    {
        return RowScroll::previousTarget(offset, minExtent, viewportWidth);
    }

    // Whether an arrow click now is accepted (and remembered).
    Q_INVOKABLE bool acceptClick() { return _throttle.accept(_clock()); }

private:
    QElapsedTimer _elapsed;
    Clock _clock;
    RowScroll::ClickThrottle _throttle;
};
