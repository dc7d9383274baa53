#pragma once
// A film of one colour, as the fake server streams it to a player on the test desktop: whatever the
// screen shows in the player's area other than that colour is drawn over the picture.
#include "ffmpeg_run.h"
#include "models/remote/item_list.h"
#include "utils/json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRgb>

namespace apptest {

// The clip's one colour.
constexpr QRgb kClipColour = 0x1E50B4;

inline bool nearColour(QRgb c, QRgb wanted, int tolerance)
{
    return qAbs(qRed(c) - qRed(wanted)) <= tolerance && qAbs(qGreen(c) - qGreen(wanted)) <= tolerance
        && qAbs(qBlue(c) - qBlue(wanted)) <= tolerance;
}

// 90 s of the colour at 640x360, H.264 in Matroska, written to `path`.
inline bool makeColourClip(const QString &path, QString *error)
{
    return runFfmpeg({"-f", "lavfi", "-i",
                      QStringLiteral("color=c=0x%1:s=640x360:r=25:d=90").arg(kClipColour, 6, 16, QLatin1Char('0')),
                      "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path},
                     error);
}

// The server's PlaybackInfo answer for the clip: one source, one video stream.
inline QJsonObject clipPlaybackInfo()
{
    const QJsonObject source{{"Id", "src-1"},
                             {"Name", "clip"},
                             {"Container", "mkv"},
                             {"Path", "/media/clip.mkv"},
                             {"ETag", "tag"},
                             {"MediaStreams", QJsonArray{QJsonObject{{"Index", 0}, {"Type", "Video"}, {"IsExternal", false}}}}};
    return QJsonObject{{"PlaySessionId", "ps-forms"}, {"MediaSources", QJsonArray{source}}};
}

// The film the clip is, as item "i1" of the server.
inline Item clipItem()
{
    const QJsonObject o{{"Id", "i1"}, {"Name", "The Clip"}, {"Type", "Movie"}, {"ProductionYear", 2024}, {"RunTimeTicks", qint64(90) * 10000000}};
    return Item::fromJson(json::parse(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

}   // namespace apptest
