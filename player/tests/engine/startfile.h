#pragma once
// The start-up file `app` writes for the player program (--playbackData), as the tests that start
// the real ZelvoPlayer write it: the film "Clip" (item1) of the server at `server`, for user1.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QUrl>

namespace startfile {

// Writes the file at `path` with `playerConfig`, libmpv's configuration folder `configDir` and the
// logs in `logDir`; the path, or empty when it cannot be written.
inline QString write(const QString &path, const QUrl &server, const QJsonObject &playerConfig, const QString &configDir,
                     const QString &logDir)
{
    const QJsonObject data{{"embyServerUrl", server.toString()},
                           {"embyUserId", "user1"},
                           {"accessToken", "tok123"},
                           {"deviceId", "dev1"},
                           {"userAgent", "ZelvoTest/1.0"},
                           {"configDir", configDir},
                           {"logDir", logDir},
                           {"item", QJsonObject{{"Id", "item1"}, {"Name", "Clip"}, {"Type", "Movie"}}}};
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QJsonDocument(QJsonObject{{"playerConfig", playerConfig}, {"playbackData", data}}).toJson());
    return file.fileName();
}

}   // namespace startfile
