// Stands in for the user's mpv program in the external player's tests, writing where mpv 0.35
// writes: its messages, errors among them, on standard output, its status line on standard error.
// It records its arguments (NUL-separated) and its process id into the folder FAKE_MPV_RECORD,
// writes FAKE_MPV_STDOUT (messages below the error level) to standard output unless it was given
// "--msg-level=all=error", then redraws its status line on standard error ("\r ESC[K AV: ... \r",
// a few times, and a line end at the exit) unless it was given "--quiet" or "--really-quiet", then
// writes one error line to standard output: "Failed to open " and its first argument after "--{"
// (before it, FAKE_MPV_ERRORS on standard output and FAKE_MPV_LIBRARIES on standard error: what
// mpv and the libraries it loads write on a machine without picture or sound).
// When FAKE_MPV_STDERR is set, it writes exactly those bytes to standard error instead of that
// line. With FAKE_MPV_RELEASE set, it writes the first half of the error line, notes "partial" in
// the record folder and waits until the file FAKE_MPV_RELEASE exists before writing the rest (and
// gives up after a minute, so a failed test leaves no process behind).
//
// As mpv runs the program's script ("--script=..." with "--script-opts=zelvo-addresses=%<n>%<list>"),
// it reads the list of addresses that script reads, records it ("addresses", with the list's and
// its folder's permissions in "addresses-mode" as octal numbers "<file> <folder>"), removes it as
// the script does, and names the whole address in its error line, as mpv names the address it
// opened. Unless given "--ytdl=no", it then writes the two lines of mpv's yt-dlp hook failing on
// that address (with yt-dlp installed, as Debian's mpv recommends).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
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

// The value of "key" in a --script-opts argument; a value may be written "%<bytes>%<text>".
static QString scriptOption(const QStringList &args, const QString &key)
{
    const QString prefix = QStringLiteral("--script-opts=") + key + QLatin1Char('=');
    for (const QString &arg : args) {
        if (!arg.startsWith(prefix))
            continue;
        const QByteArray value = arg.mid(prefix.size()).toUtf8();
        if (value.startsWith('%')) {
            const qsizetype end = value.indexOf('%', 1);
            return QString::fromUtf8(value.mid(end + 1, value.mid(1, end - 1).toLongLong()));
        }
        return QString::fromUtf8(value.left(value.indexOf(',') < 0 ? value.size() : value.indexOf(',')));
    }
    return {};
}

static QString octal(QFileDevice::Permissions permissions)
{
    int mode = 0;
    const QList<std::pair<QFileDevice::Permission, int>> bits{
        {QFileDevice::ReadOwner, 0400}, {QFileDevice::WriteOwner, 0200}, {QFileDevice::ExeOwner, 0100}, {QFileDevice::ReadGroup, 040}, {QFileDevice::WriteGroup, 020}, {QFileDevice::ExeGroup, 010}, {QFileDevice::ReadOther, 04}, {QFileDevice::WriteOther, 02}, {QFileDevice::ExeOther, 01}};
    for (const auto &[permission, bit] : bits)
        if (permissions.testFlag(permission))
            mode |= bit;
    return QString::number(mode, 8);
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

    // What the program's script gives back: the whole addresses.
    QJsonObject addresses;
    const QString list = scriptOption(args, QStringLiteral("zelvo-addresses"));
    if (!list.isEmpty()) {
        QFile file(list);
        QJsonObject whole;
        if (file.open(QIODevice::ReadOnly))
            whole = QJsonDocument::fromJson(file.readAll()).object();
        addresses = whole.value(QStringLiteral("addresses")).toObject();
        if (!record.isEmpty()) {
            save(record, QStringLiteral("addresses"), QJsonDocument(whole).toJson(QJsonDocument::Compact));
            save(record, QStringLiteral("addresses-mode"),
                 (octal(QFileInfo(list).permissions()) + QLatin1Char(' ')
                  + octal(QFileInfo(QFileInfo(list).path()).permissions()))
                     .toUtf8());
        }
        file.remove();
    }

    const qsizetype group = args.indexOf(QStringLiteral("--{"));
    const QString named = group >= 0 && group + 1 < args.size() ? args.at(group + 1) : QString();
    const QString first = addresses.value(named).toString(named);
    // "é" makes the cut below fall inside a UTF-8 sequence.
    QByteArray line = "Failed to open \xc3\xa9 " + first.toUtf8() + "\n";
    if (!args.contains(QStringLiteral("--ytdl=no"))) {
        line += "[ytdl_hook] ERROR: [generic] Unable to download webpage: HTTP Error 404: Not Found; please report "
                "this issue on  https://github.com/yt-dlp/yt-dlp/issues?q= , filling out the appropriate issue "
                "template. Confirm you are on the latest version using  yt-dlp -U\n"
                "[ytdl_hook] youtube-dl failed: unexpected error occurred\n";
    }

    writeOut(qgetenv("FAKE_MPV_ERRORS"));
    writeErr(qgetenv("FAKE_MPV_LIBRARIES"));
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
