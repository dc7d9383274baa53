#pragma once
// The options libmpv is created with, from the player's settings and the launch data.
#include "playbackdata.h"
#include "playerconfig.h"

#include <QDateTime>
#include <QMap>
#include <QString>

namespace playback {

// ---- libmpv -----------------------------------------------------------------------------------

// libmpv's name of the video output setting `videoOut` (a PlayerCodes value): "gpu", "gpu-next", "libmpv".
QString videoOutputName(int videoOut);
// The option map libmpv is created with; `now` names the log file.
QMap<QString, QString> buildMpvOptions(const PlayerConfig &config, const QtPlaybackData &data,
                                       const QDateTime &now);
// "#AARRGGBB" from a signed ARGB value.
QString colorToMpvString(int argb);

}   // namespace playback
