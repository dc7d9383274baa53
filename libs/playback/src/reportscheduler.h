#pragma once
// ReportScheduler: which report on the playback goes to the media server, and when progress is
// due, shared by both players.
//
// There are four kinds of report: the start of a file, a pause or unpause, progress, and the stop.
// The scheduler keeps the status of the last report started (written when it starts, never rolled
// back when the server does not answer) and says whether the next one goes:
// - a start always goes;
// - a pause or unpause only after a start, not after the stop, not when the last such report
//   already said the same, and only while the file's length is known;
// - progress not after the stop and only while the length is known (before the first start only
//   when the player's rule allows it);
// - a stop only after a start, and once.
//
// When progress is due is the player's rule, given as a `Cadence`:
// - on the clock: every `period`, the period starting again from each change of the pause or
//   loading state, and once `afterLoading` after loading ended;
// - by position: once playback moved `step(speed)` from where progress was last due, in either
//   direction (so a seek that far is reported too).
// It calls `onDue` then; the player decides there whether to report (with `claim`). The scheduler
// builds no body and sends nothing.

#include "timersource.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ReportScheduler
{
public:
    using Duration = std::chrono::milliseconds;

    // The last report started.
    enum class Status { None = 0,
                        Playing = 1,
                        Paused = 2,
                        Unpaused = 3,
                        TimeUpdate = 4,
                        Stopped = 5 };
    enum class Report { Start,
                        Pause,
                        Unpause,
                        Progress,
                        Stop };
    // Why progress is due: the period ran out, loading ended `afterLoading` ago, or playback moved.
    enum class Due { Period,
                     AfterLoading,
                     Moved };

    struct Cadence
    {
        std::optional<Duration> period;               // none: no report on the clock
        std::optional<Duration> afterLoading;         // none: no report after loading
        std::function<Duration(double speed)> step;   // empty: no report by position
        bool progressBeforeStart = false;
    };

    ReportScheduler(Cadence cadence, std::function<void(Due)> onDue, TimerSource &timers = TimerSource::system());
    ~ReportScheduler();
    ReportScheduler(const ReportScheduler &) = delete;
    ReportScheduler &operator=(const ReportScheduler &) = delete;

    Status status() const { return _status; }
    // Whether `report` goes now, for a file of `duration` (zero: not known yet).
    bool due(Report report, Duration duration = Duration::zero()) const;
    // The report started: it becomes the status.
    void record(Report report);
    // due(), then record() when it goes.
    bool claim(Report report, Duration duration = Duration::zero());

    // The period starts again from now (a file opened, or the pause state changed).
    void restart();
    // Loading started or ended: the period starts again; the report after loading is dropped, or
    // scheduled when loading ended.
    void loadingChanged(bool loading);
    // Playback reached `position` of a file of `duration` at `speed`: progress is due once it has
    // moved a step from where it was last due (nothing while the length is not known).
    void positionChanged(Duration position, Duration duration, double speed);
    // No report on the clock until the next restart or change of loading.
    void halt();

    bool isPeriodRunning() const;

private:
    Cadence _cadence;
    std::function<void(Due)> _onDue;
    std::unique_ptr<TimerSource::Timer> _period;
    std::unique_ptr<TimerSource::Timer> _afterLoading;
    Status _status = Status::None;
    Duration _reference{0};
};
