#pragma once
// A version of the same title found on another server, for the other-sources dialog.

#include <QList>
#include <QString>

#include <optional>

#include "models/local/emby_server.h"
#include "models/remote/item_list.h"
#include "models/remote/media_source.h"

struct SourceWrapper
{
    EmbyServer server;                    // the server that has it
    Item item;                            // the item on that server
    MediaSource source;                   // the version
    std::optional<qint64> episodeCount;   // for an episode: items the search found there

    bool isHDR() const { return source.isHDR(); }
    bool isDolbyVision() const { return source.isDolbyVision(); }
    qint64 frameRate() const { return source.getFrameRate(); }
    bool isHighFrameRate() const { return source.isHighFrameRate(); }
    bool is1080P() const { return source.is1080p(); }
    bool is4K() const { return source.is4K(); }
    bool is8K() const { return source.is8K(); }
    // The file size, always in GB ("4.7 GB").
    QString size() const;
    // The bit rate, always in Mbps ("7.6 Mbps").
    QString bitrate() const;
};

struct OtherSourceResult
{
    qint64 loadingCount = 0;   // servers whose search has not finished
    QList<SourceWrapper> sources;
};
