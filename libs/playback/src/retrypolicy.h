#pragma once
// RetryPolicy: when a stream that broke off is loaded again, shared by both players.
//
// A file whose end is a failure (libmpv's error, a redirect with an error code, or the end of the
// file well before its known length) is loaded again after kDelay, from where playback was (from
// where the load started when it broke at the very end). After kMaxRetries reloads of one file
// the player gives up. A stream that opens and then always breaks at the same place must not be
// reloaded for ever, so the count does not clear when a reload opens: only once playback got
// kRecovered past the place of the last reload. Each file starts with a count of its own.
//
// What a player does around it stays its own: how it reloads, and what it tells the user when
// the retries are spent.

#include "timersource.h"

#include <mpv/client.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class RetryPolicy
{
public:
    using Duration = std::chrono::milliseconds;
    using Reload = std::function<void(Duration from)>;

    static constexpr int kMaxRetries = 5;
    static constexpr Duration kDelay{1000};
    static constexpr Duration kRecovered{10000};

    explicit RetryPolicy(TimerSource &timers = TimerSource::system());
    ~RetryPolicy();
    RetryPolicy(const RetryPolicy &) = delete;
    RetryPolicy &operator=(const RetryPolicy &) = delete;

    // Whether libmpv's end of a file at `position` of `duration` (zero: not known) is a failure.
    static bool isFailure(mpv_end_file_reason reason, int error, Duration position, Duration duration);

    // A failed end at `position` of `duration`; `loadStart` is where the load began. Calls `reload`
    // with the place to load from after kDelay (a pending reload is replaced), and returns true;
    // returns false, and schedules nothing, once the file's retries are spent.
    bool failed(Duration position, Duration duration, Duration loadStart, Reload reload);
    // Playback reached `position`: the count clears once it got kRecovered past the last reload.
    void reached(Duration position);
    // A new file: a count of its own, no reload pending.
    void reset();
    // Drops a pending reload; the count stays.
    void cancel();

    int count() const { return _count; }
    bool isPending() const;
    // Where the last reload started, none before the first or once recovered.
    std::optional<Duration> retryPosition() const { return _retryPosition; }

private:
    std::unique_ptr<TimerSource::Timer> _timer;
    Reload _reload;
    Duration _from{0};
    int _count = 0;
    std::optional<Duration> _retryPosition;
};
