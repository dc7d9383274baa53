#pragma once
// ffmpeg for the tests that play media: the clips they play are made at test time, never committed.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace apptest {

// Runs ffmpeg quietly (overwriting its output) with `arguments`; false, with what ffmpeg said in
// `error`, when it failed or did not end within a minute.
inline bool runFfmpeg(const QStringList &arguments, QString *error)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-y", "-hide_banner", "-loglevel", "error"} + arguments);
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(ffmpeg.readAll()) + ffmpeg.errorString();
        return false;
    }
    return true;
}

}   // namespace apptest
