#pragma once
// The address libmpv plays for a media source, the check that it is a network address, its form
// for the log, and the proxy for it.
#include "item.h"
#include "serveraccess.h"

#include <QNetworkProxy>
#include <QString>
#include <optional>

namespace playback {

// ---- stream address ---------------------------------------------------------------------------

struct StreamContext
{
    ServerAccess server;   // address, dialect, token and device id of the media server
    bool strmDirectLinkPlay = false;
    bool tvChannelDirectLinkPlay = false;
};

QString buildStreamUrl(const Item &item, const MediaSource &source, const StreamContext &context);
// Only network addresses with a host are handed to libmpv: http and https, and for live TV rtsp,
// rtp and udp. Anything else (a local path, "file:", "av:", a text that libmpv would read as an
// option) could make it open local files or devices.
bool isPlayableStreamUrl(const QString &url);
// The address for the log: token query items left out.
QString maskedUrl(const QString &url);

// "http://host:port", or with "user:password@" (both percent-encoded) when both are set. Only an
// HTTP or caching HTTP proxy with a host counts.
std::optional<QString> proxyUrl(const QNetworkProxy &proxy);
// The system's proxy for the address, in the form above.
std::optional<QString> systemProxyUrl(const QString &url);

}   // namespace playback
