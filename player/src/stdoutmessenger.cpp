#include "stdoutmessenger.h"

#include "playbackdata.h"

#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QTextStream>

#include <cstdio>

#ifndef _WIN32
#include <csignal>
#endif

namespace {

QPointer<QIODevice> g_device;

// The text stream on standard output, made on first use and kept until the program ends.
QTextStream &stdoutStream()
{
    static QFile *out = [] {
#ifndef _WIN32
        // When the app has gone and closed its end of the pipe, a write must fail quietly instead
        // of ending the player with SIGPIPE.
        std::signal(SIGPIPE, SIG_IGN);
#endif
        auto *f = new QFile;
        if (!f->open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered))
            qWarning("StdoutMessenger: standard output is not writable");
        return f;
    }();
    static QTextStream stream(out);
    return stream;
}

}   // namespace

namespace StdoutMessenger {

void send(const QString &type, const QJsonObject &keys)
{
    QJsonObject message = keys;
    message.insert(QStringLiteral("type"), type);
    // One write of the whole line, so no other output can come between its parts.
    const QByteArray line = QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
    if (g_device) {
        g_device->write(line);
        return;
    }
    QTextStream &stream = stdoutStream();
    stream << QString::fromUtf8(line);
    stream.flush();
    std::fflush(stdout);
}

void sendLaunchSuccess()
{
    send(QStringLiteral("launchSuccess"));
}

void sendUpdatePlayerConfig(const UpdatePlayerConfig &config)
{
    send(QStringLiteral("updatePlayerConfig"), QJsonObject{{QStringLiteral("data"), config.toJson()}});
}

void sendUpdateLastWatchedDate(int embyServerId)
{
    send(QStringLiteral("updateLastWatchedDate"), QJsonObject{{QStringLiteral("data"), embyServerId}});
}

void sendAddTraktHistory(int embyServerId, const QJsonObject &item)
{
    send(QStringLiteral("addTraktHistory"),
         QJsonObject{{QStringLiteral("embyServerId"), embyServerId}, {QStringLiteral("item"), item}});
}

void setDevice(QIODevice *device)
{
    g_device = device;
}

}   // namespace StdoutMessenger
