// Stands in for the player program in the launcher's tests. It records what it was started with
// into the folder FAKE_PLAYER_RECORD (arguments, working directory, CACHE_DIR and CONFIG_DIR, the
// start-up file's bytes and permissions), waits for its standard input to close, writes a burst
// to standard error, writes the bytes of FAKE_PLAYER_SCRIPT to standard output (a line "#sleep N"
// pauses N ms instead), then exits with FAKE_PLAYER_EXIT.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

static void save(const QString &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(QDir(dir).filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString record = qEnvironmentVariable("FAKE_PLAYER_RECORD");
    const QStringList args = app.arguments().mid(1);
    if (!record.isEmpty()) {
        QDir().mkpath(record);
        save(record, QStringLiteral("args"), args.join(QLatin1Char('\n')).toUtf8());
        save(record, QStringLiteral("cwd"), QDir::currentPath().toUtf8());
        save(record, QStringLiteral("env"),
             (qEnvironmentVariable("CACHE_DIR") + QLatin1Char('\n') + qEnvironmentVariable("CONFIG_DIR")).toUtf8());
        const qsizetype at = args.indexOf(QStringLiteral("--playbackData"));
        if (at >= 0 && at + 1 < args.size()) {
            const QString path = args.at(at + 1);
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                save(record, QStringLiteral("startup.json"), file.readAll());
            save(record, QStringLiteral("mode"),
                 QByteArray::number(int(QFileInfo(path).permissions()), 16) + ' '
                     + QByteArray::number(int(QFileInfo(QFileInfo(path).path()).permissions()), 16));
        }
    }

    // The launcher closes standard input at once; a launcher that does not leaves us here.
    char buffer[256];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }

    // More than a pipe holds: a launcher that does not drain standard error blocks us here.
    const QByteArray noise(256 * 1024, 'e');
    std::fwrite(noise.constData(), 1, size_t(noise.size()), stderr);
    std::fflush(stderr);

    QFile script(qEnvironmentVariable("FAKE_PLAYER_SCRIPT"));
    if (script.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = script.readAll();
        qsizetype start = 0;
        while (start < bytes.size()) {
            if (bytes.mid(start).startsWith("#sleep ")) {
                const qsizetype end = bytes.indexOf('\n', start);
                const QByteArray line = bytes.mid(start, (end < 0 ? bytes.size() : end) - start);
                QThread::msleep(line.mid(7).trimmed().toULong());
                start = end < 0 ? bytes.size() : end + 1;
                continue;
            }
            qsizetype next = bytes.indexOf("#sleep ", start);
            if (next < 0)
                next = bytes.size();
            std::fwrite(bytes.constData() + start, 1, size_t(next - start), stdout);
            std::fflush(stdout);
            start = next;
        }
    }
    return qEnvironmentVariableIntValue("FAKE_PLAYER_EXIT");
}
