// Stands in for the user's mpv program in the external player's tests, writing where mpv 0.35
// writes: its messages, errors among them, on standard output, its status line on standard error.
// It records its arguments (NUL-separated) and its process id into the folder FAKE_MPV_RECORD,
// writes FAKE_MPV_STDOUT (messages below the error level) to standard output unless it was given
// "--msg-level=all=error", then redraws its status line on standard error ("\r ESC[K AV: ... \r",
// a few times, and a line end at the exit) unless it was given "--quiet" or "--really-quiet", then
// writes one error line to standard output: "Failed to open " and its first argument after "--{".
// When FAKE_MPV_STDERR is set, it writes exactly those bytes to standard error instead of that
// line. With FAKE_MPV_RELEASE set, it writes the first half of the error line, notes "partial" in
// the record folder and waits until the file FAKE_MPV_RELEASE exists before writing the rest (and
// gives up after a minute, so a failed test leaves no process behind).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QThread>

#include <cstdio>

// Written whole or not at all (a temporary renamed into place): the tests wait for the file to
// appear and read it at once.
static void save(const QString &dir, const QString &name, const QByteArray &bytes)
{
    QSaveFile file(QDir(dir).filePath(name));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
        file.commit();
    }
}

static void write(std::FILE *stream, const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

static void writeErr(const QByteArray &bytes)
{
    write(stderr, bytes);
}
static void writeOut(const QByteArray &bytes)
{
    write(stdout, bytes);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString record = qEnvironmentVariable("FAKE_MPV_RECORD");
    const QStringList args = app.arguments().mid(1);
    if (!record.isEmpty()) {
        QDir().mkpath(record);
        QByteArray joined;
        for (const QString &arg : args)
            joined += arg.toUtf8() + '\0';
        save(record, QStringLiteral("args"), joined);
        save(record, QStringLiteral("pid"), QByteArray::number(QCoreApplication::applicationPid()));
    }

    if (!args.contains(QStringLiteral("--msg-level=all=error")))
        writeOut(qgetenv("FAKE_MPV_STDOUT"));

    if (!args.contains(QStringLiteral("--quiet")) && !args.contains(QStringLiteral("--really-quiet"))) {
        for (int percent = 0; percent <= 96; percent += 48) {
            writeErr("\r\x1b[KAV: 00:00:0" + QByteArray::number(percent / 48) + " / 00:00:02 ("
                     + QByteArray::number(percent) + "%) A-V:  0.000\r");
        }
        writeErr("\n");
    }

    const qsizetype group = args.indexOf(QStringLiteral("--{"));
    const QString first = group >= 0 && group + 1 < args.size() ? args.at(group + 1) : QString();
    // "é" makes the cut below fall inside a UTF-8 sequence.
    const QByteArray line = "Failed to open \xc3\xa9 " + first.toUtf8() + "\n";

    if (qEnvironmentVariableIsSet("FAKE_MPV_STDERR")) {
        writeErr(qgetenv("FAKE_MPV_STDERR"));
        return 0;
    }
    const QString release = qEnvironmentVariable("FAKE_MPV_RELEASE");
    if (release.isEmpty()) {
        writeOut(line);
        return 0;
    }
    const qsizetype cut = line.indexOf("\xc3\xa9") + 1;
    writeOut(line.left(cut));
    if (!record.isEmpty())
        save(record, QStringLiteral("partial"), "1");
    for (int waited = 0; waited < 60000 && !QFile::exists(release); waited += 20)
        QThread::msleep(20);
    writeOut(line.mid(cut));
    return 0;
}
