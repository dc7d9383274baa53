#pragma once
// Choosing a version of an item and its audio and subtitle streams without asking the user.

#include <QList>
#include <QString>

#include <optional>

#include "models/local/stream_language.h"
#include "models/remote/media_source.h"
#include "models/remote/media_stream.h"

// The version the user's rules prefer (the lines of the setting preferredVersion), or none when
// the rules are empty, `versions` is empty or no rule matches. Callers fall back to the first
// version. Each line narrows the candidates: "/pattern/" is a case-insensitive regular
// expression on the version name (an invalid one matches nothing), the tags %DolbyVision%,
// %HDR%, %SDR%, %HighBitrate%, %LowBitrate%, %HighFrameRate% and %LowFrameRate% test the version,
// and any other line must appear in the name (case ignored). A line that matches nothing is
// ignored; one that matches a single candidate decides.
std::optional<MediaSource> getPreferredVersion(const QList<MediaSource> &versions, const QString &preferredVersion);

// The stream for the preferred language, or none. `def` takes the first stream the file marks as
// default; other languages try, in this order, a default stream with the language's display name,
// any stream with it, a default stream with the language code, any stream with it. Callers handle
// `off` themselves.
std::optional<MediaStream> getPreferredStream(const QList<MediaStream> &streams, StreamLanguage language);

// True when the two version names are equal once every episode mark (E or e and one or two
// digits) is removed and case is ignored; false when `other` is none.
bool equalsVersionName(const QString &name, const std::optional<QString> &other);
