#pragma once
// StdoutMessenger: the player's one channel back to the app that started it. Every message is one
// JSON object in compact form on its own line of standard output, written whole and flushed at
// once, so the app reads each line as soon as the event happens. Standard output carries nothing
// else. All messages are written on the GUI thread; a closed or broken output loses the message
// and the player carries on.

#include <QJsonObject>

class QIODevice;
namespace zelvo::player {
struct UpdatePlayerConfig;
}
using zelvo::player::UpdatePlayerConfig;

namespace StdoutMessenger {

// Writes {"type": type} plus the given keys as one line.
void send(const QString &type, const QJsonObject &keys = {});

void sendLaunchSuccess();
void sendUpdatePlayerConfig(const UpdatePlayerConfig &config);
void sendUpdateLastWatchedDate(int embyServerId);
void sendAddTraktHistory(int embyServerId, const QJsonObject &item);

// Tests: writes go to device instead of standard output while it is set (nullptr: back to
// standard output). The device is not owned.
void setDevice(QIODevice *device);

}   // namespace StdoutMessenger
