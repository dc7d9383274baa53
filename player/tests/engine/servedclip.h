#pragma once
// The film "Clip" (item1) as the tests that start the real ZelvoPlayer on a desktop serve it: a clip
// of one colour made by ffmpeg, streamed by the fake media server with the comments of its danmaku
// plug-in, the player's reports answered; libmpv's configuration and the player's own settings
// (the user last chose the media server's danmaku) in a folder of the test.

#include "clipfactory.h"
#include "fakehttpserver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QString>

namespace servedclip {

// Scrolling comments, two a second of `seconds`, in `colour` (0xRRGGBB), "DANMAKU <n>".
inline QJsonObject danmaku(int seconds, int colour)
{
    QJsonArray events;
    for (int i = 0; i < seconds * 2; ++i)
        events.append(QJsonObject{{"p", QStringLiteral("%1,1,%2,7").arg(i * 0.5).arg(colour)},
                                  {"m", QStringLiteral("DANMAKU %1").arg(i)}});
    return QJsonObject{{"data", QJsonArray{QJsonObject{{"source", "bili"}, {"danmuEvents", events}}}}};
}

// The media server's playback information of the film: one source with the clip's video.
inline QJsonObject playbackInfo()
{
    const QJsonObject source{{"Id", "src1"}, {"Name", "clip"}, {"Container", "mkv"}, {"Path", "/media/colour.mkv"},
                             {"MediaStreams", QJsonArray{QJsonObject{{"Index", 0}, {"Type", "Video"}}}}};
    return QJsonObject{{"PlaySessionId", "ps1"}, {"MediaSources", QJsonArray{source}}};
}

// Makes the clip (`seconds` of `colour`, an ffmpeg colour such as "0x1E50B4") in `dir`, writes
// libmpv's configuration `mpvConf` to <dir>/mpv/mpv.conf and the player's settings to <dir>/config,
// and has `server` (listening from here on) serve the clip, `comments` and the reports. Empty, or
// what failed.
inline QString serve(const QString &dir, FakeHttpServer &server, const QString &colour, int seconds,
                     const QByteArray &mpvConf, const QJsonObject &comments)
{
    QString error;
    const QString clipPath = clips::makeColourClip(QDir(dir), colour, seconds, &error);
    if (clipPath.isEmpty())
        return error;
    QFile clipFile(clipPath);
    if (!clipFile.open(QIODevice::ReadOnly))
        return clipFile.errorString();

    QDir().mkpath(dir + QStringLiteral("/mpv"));
    QFile conf(dir + QStringLiteral("/mpv/mpv.conf"));
    if (!conf.open(QIODevice::WriteOnly) || conf.write(mpvConf) != mpvConf.size())
        return conf.errorString();
    conf.close();

    // The player's own settings, where `app` points it (CONFIG_DIR): the user last chose the media
    // server's danmaku, which the player then shows at once.
    QSettings choices(dir + QStringLiteral("/config/danmu_config.ini"), QSettings::IniFormat);
    choices.setValue("lastDanmu", QVariantMap{{"type", 1}});
    choices.sync();
    if (choices.status() != QSettings::NoError)
        return QStringLiteral("the player's settings cannot be written");

    if (!server.listen())
        return QStringLiteral("the fake server does not listen");
    server.onRegex("POST", QRegularExpression("^(/emby)?/Items/item1/PlaybackInfo$"), FakeResponse::json(playbackInfo()));
    server.onRegex("GET", QRegularExpression("^(/emby)?/Videos/item1/stream(\\.mkv)?$"),
                   FakeResponse::of(200, clipFile.readAll()).withHeader("Content-Type", "video/x-matroska"));
    server.onRegex("GET", QRegularExpression("^(/emby)?/api/danmu/item1$"), FakeResponse::json(comments));
    server.onRegex("POST", QRegularExpression("^(/emby)?/Sessions/Playing(/Progress|/Stopped)?$"), FakeResponse::of(204));
    return {};
}

// The environment `app` starts the player in, its settings and cache in `dir` (where serve() put
// the settings).
inline QProcessEnvironment playerEnvironment(const QString &dir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("CONFIG_DIR", dir + QStringLiteral("/config"));
    environment.insert("CACHE_DIR", dir + QStringLiteral("/cache"));
    return environment;
}

// The player's reports of one kind ("Progress", "Stopped").
inline QList<FakeRequest> reports(const FakeHttpServer &server, const QString &kind)
{
    QList<FakeRequest> out;
    for (const FakeRequest &r : server.requests()) {
        if (r.path.endsWith(QStringLiteral("/Sessions/Playing/") + kind))
            out << r;
    }
    return out;
}

}   // namespace servedclip
