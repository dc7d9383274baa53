#pragma once
// The body of the playback reports of the in-app player. Only ever written.

#include <QString>

#include <optional>
#include <string_view>

#include "utils/json.h"

enum class EventName { timeUpdate,
                       pause,
                       unpause };

// "TimeUpdate", "Pause", "Unpause".
std::string_view eventNameJsonText(EventName name);

struct PlaybackBody
{
    std::optional<EventName> eventName;   // none for the start and stop reports
    qint64 volumeLevel = 100;
    bool isMuted = false;
    bool isPaused = false;
    QString repeatMode = QStringLiteral("RepeatNone");
    qint64 subtitleOffset = 0;
    double playbackRate = 1.0;
    qint64 maxStreamingBitrate = 140000000;   // bits per second
    qint64 positionTicks = 0;                 // ticks of 100 ns
    qint64 playbackStartTimeTicks = 0;        // ticks since 1970-01-01 UTC, 0 when unknown
    qint64 subtitleStreamIndex = 0;
    qint64 audioStreamIndex = 0;
    QString playMethod = QStringLiteral("DirectStream");
    QString playSessionId;
    QString mediaSourceId;
    bool canSeek = true;
    QString itemId;
    qint64 playlistIndex = 0;
    qint64 playlistLength = 1;
    // NowPlayingQueue is always written as an empty list.

    // The 20 keys in report order.
    Json toJson() const;
};
