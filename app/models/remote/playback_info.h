#pragma once
// The server's answer to a playback-information request.

#include <QList>
#include <QString>

#include "models/remote/media_source.h"
#include "utils/json.h"

struct PlaybackInfo
{
    QList<MediaSource> mediaSources;
    QString playSessionId;   // repeated by the playback reports

    static PlaybackInfo fromJson(const Json &json);
    Json toJson() const;
};
