#pragma once
// One entry of the in-app player's track list as the player engine reports it.

#include <QString>

#include <optional>

#include "models/remote/media_stream.h"
#include "utils/json.h"

class S;

struct Track
{
    qint64 id = -1;                // the engine's track id; -1 is the "none" entry
    std::optional<QString> type;   // "audio", "sub", ...
    std::optional<QString> title;
    std::optional<QString> lang;
    bool selected = false;
    bool secondarySelected = false;
    std::optional<qint64> mainSelection;   // "main-selection"
    bool external = false;
    std::optional<QString> externalFilename;   // "external-filename"
    // The server stream this track stands for; set by the in-app player, not part of the JSON.
    std::optional<MediaStream> mediaStream;

    // Fails when "id" is missing or not a number, or another value has the wrong form.
    static Track fromJson(const Json &json);
    Json toJson() const;

    Track copyWith(const std::optional<MediaStream> &stream) const
    {
        Track copy = *this;
        copy.mediaStream = stream;
        return copy;
    }

    // "Off" (localised) for the none entry without a stream or file; else the stream's label
    // fields, or the engine's title or language; else "und".
    QString getDisplayTitle(const S &s) const;
    QString getDisplayTitle() const;
};
