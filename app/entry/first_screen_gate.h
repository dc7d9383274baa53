#pragma once

// When the main window is first shown: once the first screen (the root screen, or the error screen)
// is in it and the pages it opened have read what the response cache holds for them (the home's
// rows, read on a worker while the root screen is made), so that the window's first frame already
// draws that screen with its rows. Shown empty, the window's
// first frame holds the GUI thread until it is on the screen (the threaded render loop waits for an
// exposed window's first frame), and the screen is made only after it, in a second frame of its own.
// A first screen that is late (a waited start-up step held by a slow network) must not keep the
// window hidden: `cap` after the window was ready to show, it is shown as it is.

#include "timersource.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <memory>

class FirstScreenGate : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds startCap{1000};

    FirstScreenGate(TimerSource &timers, std::chrono::milliseconds cap, QObject *parent = nullptr);

    // The first screen is in the window: the window may show now, unless reads are pending.
    void screenPlaced();
    // Whether the first screen's pages are still reading their cached data.
    void setReadsPending(bool pending);
    // The window is ready to show: finishes once it may, at once when it already may. The first
    // call starts the cap.
    QCoro::Task<> waitToShow();
    bool isOpen() const { return _open; }
    // Whether the cap opened it, before any screen was placed.
    bool openedByCap() const { return _byCap; }

signals:
    void opened();

private:
    void _openNow(bool byCap);

    std::unique_ptr<TimerSource::Timer> _cap;
    std::chrono::milliseconds _capInterval;
    bool _placed = false;
    bool _readsPending = false;
    bool _open = false;
    bool _byCap = false;
};
