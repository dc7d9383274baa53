#pragma once

// What the player benches serve the player from the fake media server: a clip made by ffmpeg, its
// playback information and its stream, the start report, and empty lists for everything else.

#include "fakehttpserver.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

// Runs ffmpeg with `arguments` (the clip's file last) and reads the clip; empty when it fails.
inline QByteArray makeServedClip(const QStringList &arguments, QString *error = nullptr)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-y", "-hide_banner", "-loglevel", "error"} + arguments);
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(ffmpeg.readAll());
        return {};
    }
    QFile clip(arguments.last());
    return clip.open(QIODevice::ReadOnly) ? clip.readAll() : QByteArray();
}

// The routes of one film "item1" whose only source is `clip` (a Matroska file) with `streams`.
inline void serveClip(FakeHttpServer &server, const QByteArray &clip, const QJsonObject &source)
{
    server.onRegex("POST", QRegularExpression("^(/emby)?/Items/[^/]+/PlaybackInfo$"),
                   FakeResponse::json(QJsonObject{{"PlaySessionId", "ps1"}, {"MediaSources", QJsonArray{source}}}));
    server.onRegex("GET", QRegularExpression("^(/emby)?/Videos/[^/]+/stream(\\.mkv)?$"),
                   FakeResponse::of(200, clip).withHeader("Content-Type", "video/x-matroska"));
    server.onPrefix("POST", "/emby/Sessions/Playing", FakeResponse::of(204));
    server.onPrefix("GET", "/emby/", FakeResponse::json(QJsonObject{{"Items", QJsonArray{}}}));
}
