#pragma once
// The tags a user may write as lines of the preferred-version rules, each with its text in the
// rules and its label.

#include <QList>
#include <QString>

#include <optional>

class S;

enum class PreferredVersionTag { dolbyVision,
                                 hdr,
                                 sdr,
                                 highBitrate,
                                 lowBitrate,
                                 highFrameRate,
                                 lowFrameRate };

namespace PreferredVersionTags {

const QList<PreferredVersionTag> &values();
// "%DolbyVision%", "%HDR%", "%SDR%", "%HighBitrate%", "%LowBitrate%", "%HighFrameRate%", "%LowFrameRate%".
QString text(PreferredVersionTag tag);
// The tag whose text equals `line` exactly (case counts).
std::optional<PreferredVersionTag> fromText(const QString &line);
// The localised label ("HDR Preferred", ...).
QString getDisplayName(PreferredVersionTag tag, const S &s);
QString getDisplayName(PreferredVersionTag tag);

}   // namespace PreferredVersionTags
