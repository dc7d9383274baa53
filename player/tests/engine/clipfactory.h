#pragma once
// Media clips made with ffmpeg at test time (nothing binary is committed).

#include <QColor>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace clips {

// Whether a drawn pixel is close to a colour, and the pixel as text for a failure message.
inline bool near(QRgb c, int r, int g, int b, int tolerance = 48)
{
    return qAbs(qRed(c) - r) <= tolerance && qAbs(qGreen(c) - g) <= tolerance && qAbs(qBlue(c) - b) <= tolerance;
}

inline QString describe(QRgb c)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

inline bool runFfmpeg(const QStringList &args, QString *error)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("ffmpeg"), QStringList{"-y", "-hide_banner", "-loglevel", "error"} + args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(p.readAll());
        return false;
    }
    return true;
}

// A 3 s 320x240 test pattern with two audio tracks (eng 440 Hz, jpn 880 Hz) and one SRT subtitle
// track (chi).
inline QString makeAvClip(const QDir &dir, QString *error = nullptr)
{
    const QString srt = dir.filePath(QStringLiteral("sub.srt"));
    QFile f(srt);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("1\n00:00:00,000 --> 00:00:02,500\nHello\n\n");
    f.close();
    const QString out = dir.filePath(QStringLiteral("av.mkv"));
    const QStringList args{
        "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=3",
        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=3",
        "-f", "lavfi", "-i", "sine=frequency=880:sample_rate=48000:duration=3",
        "-i", srt,
        "-map", "0", "-map", "1", "-map", "2", "-map", "3",
        "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
        "-c:a", "aac", "-b:a", "64k", "-c:s", "srt",
        "-metadata:s:a:0", "language=eng", "-metadata:s:a:1", "language=jpn",
        "-metadata:s:s:0", "language=chi",
        out};
    return runFfmpeg(args, error) ? out : QString();
}

// A 2 s clip whose left half is pure red and right half pure blue.
inline QString makeHalvesClip(const QDir &dir, QString *error = nullptr)
{
    const QString out = dir.filePath(QStringLiteral("halves.mkv"));
    const QStringList args{
        "-filter_complex",
        "color=c=red:s=160x240:r=25:d=2[l];color=c=blue:s=160x240:r=25:d=2[r];[l][r]hstack=inputs=2[v]",
        "-map", "[v]", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", out};
    return runFfmpeg(args, error) ? out : QString();
}

// A clip of `seconds` of one colour (an ffmpeg colour such as "0x1E50B4"), 640x360, without sound.
inline QString makeColourClip(const QDir &dir, const QString &colour, int seconds, QString *error = nullptr)
{
    const QString out = dir.filePath(QStringLiteral("colour.mkv"));
    const QStringList args{"-f", "lavfi", "-i",
                           QStringLiteral("color=c=%1:s=640x360:r=25:d=%2").arg(colour).arg(seconds),
                           "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", out};
    return runFfmpeg(args, error) ? out : QString();
}

// The same with a sound track (a 440 Hz tone), "colour-sound.mkv".
inline QString makeColourClipWithSound(const QDir &dir, const QString &colour, int seconds, QString *error = nullptr)
{
    const QString out = dir.filePath(QStringLiteral("colour-sound.mkv"));
    const QString length = QString::number(seconds);
    const QStringList args{"-f", "lavfi", "-i", QStringLiteral("color=c=%1:s=640x360:r=25:d=%2").arg(colour, length),
                           "-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(length),
                           "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                           "-c:a", "aac", "-b:a", "32k", out};
    return runFfmpeg(args, error) ? out : QString();
}

}   // namespace clips
